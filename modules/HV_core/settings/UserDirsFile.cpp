/*
 * Answers which folder a user-dirs.dirs file names under a key, reading the file through a cache.
 * lookUp stats the file, compares that Version with the one stored under its path, and on a
 * difference has readEntry fetch the bytes and parse turn them into key and value pairs. Missing
 * and refused files are stored too, as entries without values. The mutex covers the check, the
 * read and the copying out of the value, so threads asking at once cause one read.
 */
#include "UserDirsFile.h"

#include "platform/BoundedFileReader.h"
#include "processor/OutsideText.h"

#include <map>
#include <mutex>
#include <sys/stat.h>

namespace hv
{
    namespace
    {
        /** What a stat says of a version of the file: a rewrite, a replacement or a change of kind
            all give another one. */
        struct Version
        {
            // A failed stat leaves these defaults, so two failures compare equal and an absent
            // file is stored like a version of its own.
            bool exists = false;
            dev_t device = 0;
            ino_t inode = 0;
            mode_t mode = 0;
            off_t size = 0;
            juce::int64 modifiedNs = 0;

            bool operator== (const Version& other) const
            {
                return exists == other.exists && device == other.device && inode == other.inode && mode == other.mode
                       && size == other.size && modifiedNs == other.modifiedNs;
            }
        };

        Version versionOf (const juce::File& file)
        {
            Version v;
            struct stat info
            {
            };

            // stat follows links, so the version is that of the target.
            if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
                return v;

            v.exists = true;
            v.device = info.st_dev;
            v.inode = info.st_ino;
            v.mode = info.st_mode;
            v.size = info.st_size;
            // The cast comes first so the product is 64-bit: 2 s and 5 ns give 2000000005.
            v.modifiedNs = (juce::int64)info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
            return v;
        }

        struct Entry
        {
            Version version;
            juce::StringPairArray values;
        };

        std::mutex cacheLock;
        // Keyed by full path and guarded by cacheLock; a new version overwrites the old entry.
        std::map<juce::String, Entry> cache;

        /** The KEY="value" lines; "#" begins a comment. */
        juce::StringPairArray parse (const juce::File& file, const juce::MemoryBlock& bytes)
        {
            juce::StringPairArray values;
            const auto text = OutsideText::fromUtf8 (bytes.getData(), bytes.getSize(), file.getFullPathName());

            if (!text.has_value())
                return values;

            juce::StringArray lines;
            lines.addLines (*text);

            for (const auto& raw : lines)
            {
                const auto line = raw.trim();

                if (line.startsWithChar ('#') || !line.containsChar ('='))
                    continue;

                // Only the first "=" splits: A="x=y" gives the key A and the value x=y.
                const auto key = line.upToFirstOccurrenceOf ("=", false, false).trim();

                // The first line of a key counts.
                if (key.isNotEmpty() && !values.containsKey (key))
                    values.set (key, line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted());
            }

            return values;
        }

        Entry readEntry (const juce::File& file, const Version& version)
        {
            Entry entry { version, {} };

            if (!version.exists)
                return entry;

            const auto read = BoundedFileReader::read (file, UserDirsFile::maxBytes);

            // A refused file still returns an entry, which lookUp stores, so the log line is not
            // repeated until the version changes.
            if (read.outcome == BoundedFileReader::Outcome::read)
                entry.values = parse (file, read.bytes);
            else if (read.outcome != BoundedFileReader::Outcome::missing)
                juce::Logger::writeToLog ("Folders: " + file.getFullPathName() + " was not read (" + read.reason
                                          + "); the default user folders are used");

            return entry;
        }
    } // namespace

    juce::File UserDirsFile::lookUp (const juce::File& userDirsFile, const juce::String& key)
    {
        // Taken before the read: if the file changes in between, the stored version is the older
        // one and the next lookUp reads again.
        const auto version = versionOf (userDirsFile);
        juce::String value;

        {
            const std::lock_guard<std::mutex> hold (cacheLock);
            auto found = cache.find (userDirsFile.getFullPathName());

            if (found == cache.end() || !(found->second.version == version))
                found =
                    cache.insert_or_assign (userDirsFile.getFullPathName(), readEntry (userDirsFile, version)).first;

            // An unknown key gives an empty string, which fails the test for a leading slash
            // below.
            value = found->second.values[key];
        }

        // As the desktop writes it: "$HOME/Music", or an absolute path.
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
        const auto path = value.replace ("$HOME", home);

        return path.startsWithChar ('/') ? juce::File (path) : juce::File();
    }

    void UserDirsFile::forgetForTests()
    {
        const std::lock_guard<std::mutex> hold (cacheLock);
        cache.clear();
    }
} // namespace hv
