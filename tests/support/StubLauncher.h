#pragma once

#include "support/TestHelpers.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <vector>

namespace testing_support
{
    /** Puts a stub xdg-open first on PATH for its lifetime (PATH is restored after), so tests see what
        the product would open without a desktop. Each call of the stub leaves one record of its
        arguments (complete when it appears: written aside, then moved in) and a list of the files it had
        open. With STUB_LINGER set to a number of seconds, the stub writes its process id to
        root/lingering.pid and then sleeps that long; with STUB_EXIT set, it ends with that exit status (as
        xdg-open does when the desktop has no program for the target: 3). Everything lives in the scratch folder `root`,
        emptied when the stub is made. */
    class StubLauncher
    {
    public:
        explicit StubLauncher (const juce::String& name)
            : root (scratchFile (name))
        {
            root.deleteRecursively();
            bin.createDirectory();
            records.createDirectory();

            const auto script = bin.getChildFile ("xdg-open");
            script.replaceWithText (
                "#!/bin/sh\n"
                "dir='"
                    + records.getFullPathName()
                    + "'\n"
                      "tmp=\"$dir/.partial.$$\"\n"
                      ": > \"$tmp\"\n"
                      "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$tmp\"; done\n"
                      "for f in /proc/$$/fd/*; do readlink \"$f\"; done > \"$dir/fds.$$\"\n"
                      "mv \"$tmp\" \"$dir/call.$$\"\n"
                      "if [ -n \"$STUB_LINGER\" ]; then echo $$ > \"$dir/../lingering.pid\"; exec sleep "
                      "\"$STUB_LINGER\"; fi\n"
                      "exit \"${STUB_EXIT:-0}\"\n",
                false,
                false,
                "\n");
            script.setExecutePermission (true);

            const auto* path = std::getenv ("PATH");
            hadPath = path != nullptr;
            oldPath = hadPath ? path : "";
            ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        }

        ~StubLauncher()
        {
            if (hadPath)
                ::setenv ("PATH", oldPath.toRawUTF8(), 1);
            else
                ::unsetenv ("PATH");

            ::unsetenv ("STUB_LINGER");
            ::unsetenv ("STUB_EXIT");
        }

        /** The argument lists of the calls so far, in no particular order. */
        std::vector<juce::StringArray> calls() const
        {
            std::vector<juce::StringArray> result;

            for (const auto& file : records.findChildFiles (juce::File::findFiles, false, "call.*"))
            {
                juce::MemoryBlock bytes;
                file.loadFileAsData (bytes);

                juce::StringArray arguments;
                const auto* data = static_cast<const char*> (bytes.getData());
                size_t start = 0;

                for (size_t i = 0; i < bytes.getSize(); ++i)
                    if (data[i] == '\0')
                    {
                        arguments.add (juce::String::fromUTF8 (data + start, (int)(i - start)));
                        start = i + 1;
                    }

                result.push_back (arguments);
            }

            return result;
        }

        /** Waits (bounded) until the stub has been called at least `count` times. */
        bool waitForCalls (size_t count) const
        {
            return pumpMessagesUntil ([&] { return calls().size() >= count; }, 10000);
        }

        /** What the stub had open, one target per line, over all calls so far. */
        juce::String openFiles() const
        {
            juce::String all;

            for (const auto& file : records.findChildFiles (juce::File::findFiles, false, "fds.*"))
                all << file.loadFileAsString();

            return all;
        }

        void clear() const
        {
            for (const auto& file : records.findChildFiles (juce::File::findFiles, false, "call.*"))
                file.deleteFile();
        }

        const juce::File root;
        const juce::File bin { root.getChildFile ("bin") };
        const juce::File records { root.getChildFile ("records") };

    private:
        bool hadPath = false;
        juce::String oldPath;
    };
} // namespace testing_support
