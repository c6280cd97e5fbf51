/* Preloaded into the application by the end-to-end test of a machine without JACK: every attempt to
   load the JACK library fails, as where none is installed; everything else loads as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

void* dlopen (const char* file, int mode)
{
    static void* (*loadLibrary) (const char*, int) = NULL;

    if (file != NULL)
    {
        const char* slash = strrchr (file, '/');
        const char* name = slash != NULL ? slash + 1 : file;
        if (strncmp (name, "libjack.", 8) == 0 || strncmp (name, "libjack-", 8) == 0)
            return NULL;
    }

    if (loadLibrary == NULL)
        loadLibrary = (void* (*)(const char*, int))dlsym (RTLD_NEXT, "dlopen");
    return loadLibrary (file, mode);
}
