#include "SettingsManager.h"

#include "ProductPaths.h"
#include "SettingsSaveReporter.h"
#include "platform/AtomicFileWriter.h"
#include "platform/BoundedFileReader.h"
#include "processor/ExternalXmlReader.h"
#include "processor/OutsideText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hv
{
    namespace
    {
        SettingsManager::InjectedFaults injectedFaults;

        const char* const rootName = "TonedialVesperVovi";

        // A process that holds the lock only reads and writes one small file, so waiting this long
        // means it hangs; the write then goes ahead without the lock rather than not at all.
        constexpr int lockTimeoutMs = 10000;

        void log (const juce::String& line)
        {
            juce::Logger::writeToLog ("Settings: " + line);
        }

        /** An advisory lock on a file beside "Settings.xml", shared by every process of the product
            (flock: released by the system if the holder dies). Only its owner may open the file: anyone
            who can open it can hold the lock and make every change wait. */
        class ScopedSettingsLock
        {
        public:
            explicit ScopedSettingsLock (const juce::File& lockFile)
            {
                const auto path = lockFile.getFullPathName();
                fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);

                if (fd >= 0 && !isOurs (path))
                {
                    ::close (fd);
                    fd = -1;
                }

                if (fd >= 0)
                {
                    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)lockTimeoutMs;

                    for (;;)
                    {
                        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
                        {
                            locked = true;
                            break;
                        }

                        if ((errno != EWOULDBLOCK && errno != EINTR) || juce::Time::getMillisecondCounter() > deadline)
                            break;

                        juce::Thread::sleep (1);
                    }
                }

                // Without a lock file the folder is not writable, and the write reports that.
                if (fd >= 0 && !locked)
                    log ("could not lock " + path + "; writing without it");
            }

            ~ScopedSettingsLock()
            {
                if (fd >= 0)
                {
                    if (locked)
                        ::flock (fd, LOCK_UN);

                    ::close (fd);
                }
            }

        private:
            /** Whether the open file is a lock only this user can open, made so when it is this
                user's (earlier versions let everyone read it). Another user's file, or anything but
                a regular file, is not used. */
            bool isOurs (const juce::String& path) const
            {
                struct stat info
                {
                };

                if (::fstat (fd, &info) != 0)
                    return false;

                if (!S_ISREG (info.st_mode) || info.st_uid != ::geteuid())
                {
                    log (path + " is " + (S_ISREG (info.st_mode) ? "another user's file" : "not a regular file")
                         + "; writing without the lock");
                    return false;
                }

                if ((info.st_mode & 077) != 0 && ::fchmod (fd, 0600) != 0)
                    log ("could not make " + path + " private (" + AtomicFileWriter::describeError (errno) + ")");

                return true;
            }

            int fd = -1;
            bool locked = false;

            JUCE_DECLARE_NON_COPYABLE (ScopedSettingsLock)
        };

        juce::File lockFileFor (const juce::File& settingsFile)
        {
            return settingsFile.getSiblingFile ("Settings.lock");
        }

        enum class DiskState
        {
            parsed,
            missing,
            unparseable,
            unreadable
        };

        struct DiskContent
        {
            DiskState state;
            std::unique_ptr<juce::XmlElement> root;
            juce::String reason; // why an unreadable file could not be read, or an unparseable one was refused
        };

        DiskContent unreadable (const juce::String& reason)
        {
            return { DiskState::unreadable, nullptr, reason };
        }

        DiskContent readSettingsFile (const juce::File& file)
        {
            using Outcome = BoundedFileReader::Outcome;

            // A folder, FIFO or device in its place is left alone; one far larger than any settings
            // file is set aside unread.
            const auto read = BoundedFileReader::read (file, SettingsManager::maxFileBytes);

            switch (read.outcome)
            {
                case Outcome::read:
                    if (injectedFaults.unreadable)
                        return unreadable (AtomicFileWriter::describeError (EACCES));
                    break;
                case Outcome::missing:
                    return { DiskState::missing, nullptr, {} };
                case Outcome::tooLarge:
                    return { DiskState::unparseable, nullptr, read.reason };
                case Outcome::notRegular:
                    // A folder is what opening one says it is.
                    return unreadable (S_ISDIR (read.mode) ? AtomicFileWriter::describeError (EISDIR)
                                                           : juce::String ("not a regular file"));
                case Outcome::failed:
                    return unreadable (read.reason);
            }

            const juce::String source ("The settings file");
            const auto text = OutsideText::decode (read.bytes.getData(), read.bytes.getSize(), source);

            // JUCE's parser accepts a document cut off inside the root's tag (<Root a="1"): a whole
            // one ends with the tag's '>'.
            auto root = text.has_value() && text->trimEnd().endsWithChar ('>')
                            ? ExternalXmlReader::parse (*text, source)
                            : nullptr;

            if (root == nullptr)
                return { DiskState::unparseable, nullptr, {} };

            return { DiskState::parsed, std::move (root), {} };
        }

        /** The root element in XmlElement::writeTo's default format, replacing the file as a whole. */
        juce::Result writeSettingsFile (const juce::XmlElement& root, const juce::File& file)
        {
            if (injectedFaults.failWrites)
                return juce::Result::fail (AtomicFileWriter::describeError (ENOSPC));

            return AtomicFileWriter::writeText (file, root.toString());
        }

        /** Every failure to keep the settings on disk: the line each time, and the user is told once. */
        void reportNotSaved (const juce::File& file, const juce::String& reason, const juce::String& line)
        {
            log (line);
            SettingsSaveReporter::report (file, reason);
        }

        /** Moves a file that does not parse out of the way, replacing an older copy; the reason when
            it could not. why says what is wrong with the file, when more is known than that. */
        juce::Result moveAside (const juce::File& file, const juce::String& why)
        {
            const auto bad = file.getSiblingFile (file.getFileName() + ".bad");
            const auto invalid = file.getFullPathName() + " is not a valid settings file"
                                 + (why.isEmpty() ? juce::String() : " (" + why + ")");

            if (std::rename (file.getFullPathName().toRawUTF8(), bad.getFullPathName().toRawUTF8()) == 0)
            {
                log (invalid + "; moved it to " + bad.getFullPathName() + " and started a fresh one");
                return juce::Result::ok();
            }

            const auto reason = AtomicFileWriter::describeError (errno);
            reportNotSaved (file,
                            reason,
                            invalid + " and could not be moved to " + bad.getFullPathName() + " (" + reason
                                + "); leaving it alone, and changes are kept only in memory");
            return juce::Result::fail (reason);
        }

        // Keys are attribute names of the file's root element.
        bool isValidKey (const juce::String& key)
        {
            return key.isNotEmpty()
                   && key.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_")
                   && !juce::CharacterFunctions::isDigit (key[0]) && key[0] != '-';
        }
    } // namespace

    JUCE_IMPLEMENT_SINGLETON (SettingsManager)

    SettingsManager::SettingsManager()
        : settingsFile (ProductPaths::getSettingsFile())
    {
        settingsFile.getParentDirectory().createDirectory();

        const ScopedSettingsLock lock (lockFileFor (settingsFile));
        auto disk = readSettingsFile (settingsFile);

        switch (disk.state)
        {
            case DiskState::parsed:
                rootElement = std::move (disk.root);
                return;

            case DiskState::unreadable:
                // The defaults, changed in memory: the file is never written over unread.
                rootElement = std::make_unique<juce::XmlElement> (rootName);
                reportNotSaved (settingsFile,
                                disk.reason,
                                "cannot read " + settingsFile.getFullPathName() + " (" + disk.reason
                                    + "); using defaults, and changes are kept only in memory");
                return;

            case DiskState::unparseable:
                rootElement = std::make_unique<juce::XmlElement> (rootName);

                if (moveAside (settingsFile, disk.reason).failed())
                    return;
                break;

            case DiskState::missing:
                rootElement = std::make_unique<juce::XmlElement> (rootName);
                break;
        }

        const auto written = writeSettingsFile (*rootElement, settingsFile);

        if (written.failed())
            reportWriteFailure (written.getErrorMessage());
    }

    SettingsManager::~SettingsManager()
    {
        clearSingletonInstance();
    }

    void SettingsManager::resetForTests()
    {
        deleteInstance();
        injectedFaults = {};
    }

    void SettingsManager::injectFaultsForTests (InjectedFaults faults)
    {
        injectedFaults = faults;
    }

    //==============================================================================
    bool SettingsManager::hasKey (const juce::String& key) const
    {
        return rootElement != nullptr && isValidKey (key) && rootElement->hasAttribute (key);
    }

    bool SettingsManager::getBool (const juce::String& key) const
    {
        return hasKey (key) && rootElement->getBoolAttribute (key);
    }

    int SettingsManager::getInt (const juce::String& key) const
    {
        return hasKey (key) ? rootElement->getIntAttribute (key) : 0;
    }

    double SettingsManager::getDouble (const juce::String& key) const
    {
        return hasKey (key) ? rootElement->getDoubleAttribute (key) : 0.0;
    }

    juce::String SettingsManager::getString (const juce::String& key) const
    {
        return hasKey (key) ? rootElement->getStringAttribute (key) : juce::String();
    }

    void SettingsManager::setBool (const juce::String& key, bool value)
    {
        const juce::String text (value ? "1" : "0");
        store (key, &text);
    }

    void SettingsManager::setInt (const juce::String& key, int value)
    {
        const juce::String text (value);
        store (key, &text);
    }

    void SettingsManager::setDouble (const juce::String& key, double value)
    {
        // var's text form is the one XmlElement writes for a double: 3 becomes "3.0".
        const auto text = juce::var (value).toString();
        store (key, &text);
    }

    void SettingsManager::setString (const juce::String& key, const juce::String& value)
    {
        store (key, &value);
    }

    void SettingsManager::removeKey (const juce::String& key)
    {
        if (hasKey (key))
            store (key, nullptr);
    }

    void SettingsManager::store (const juce::String& key, const juce::String* value)
    {
        if (!isValidKey (key))
        {
            log ("\"" + key + "\" is not a valid key; not stored");
            return;
        }

        if (value != nullptr)
            rootElement->setAttribute (key, *value);
        else
            rootElement->removeAttribute (key);

        pendingKeys.addIfNotAlreadyThere (key);
        writeChanges();

        if (value != nullptr)
            notifyListeners (key);
    }

    void SettingsManager::writeChanges()
    {
        const ScopedSettingsLock lock (lockFileFor (settingsFile));
        auto disk = readSettingsFile (settingsFile);
        std::unique_ptr<juce::XmlElement> merged;

        switch (disk.state)
        {
            case DiskState::parsed:
                // Only this process's changes go onto what another process may have written meanwhile.
                merged = std::move (disk.root);

                for (const auto& key : pendingKeys)
                {
                    if (rootElement->hasAttribute (key))
                        merged->setAttribute (key, rootElement->getStringAttribute (key));
                    else
                        merged->removeAttribute (key);
                }
                break;

            case DiskState::unreadable:
                reportNotSaved (settingsFile,
                                disk.reason,
                                "cannot read " + settingsFile.getFullPathName() + " (" + disk.reason
                                    + "); the change is kept in memory until the file can be written");
                return;

            case DiskState::unparseable:
                if (moveAside (settingsFile, disk.reason).failed())
                    return;

                // Nothing on disk to merge with: what this process holds is the best there is.
                merged = std::make_unique<juce::XmlElement> (*rootElement);
                break;

            case DiskState::missing:
                merged = std::make_unique<juce::XmlElement> (*rootElement);
                break;
        }

        const auto written = writeSettingsFile (*merged, settingsFile);

        if (written.wasOk())
            pendingKeys.clear();
        else
            reportWriteFailure (written.getErrorMessage());

        rootElement = std::move (merged);
    }

    //==============================================================================
    void SettingsManager::reportWriteFailure (const juce::String& reason) const
    {
        reportNotSaved (settingsFile,
                        reason,
                        "could not write " + settingsFile.getFullPathName() + " (" + reason
                            + "); the change is kept in memory until a write succeeds");
    }

    //==============================================================================
    void SettingsManager::addListener (void* owner, const juce::String& key, std::function<void()> callback)
    {
        if (!callback)
        {
            log ("addListener for \"" + key + "\" refused: the callback is empty");
            return;
        }

        listeners[key].push_back ({ owner, std::move (callback) });
    }

    void SettingsManager::removeListener (void* owner)
    {
        for (auto& entry : listeners)
        {
            auto& list = entry.second;
            list.erase (std::remove_if (list.begin(), list.end(), [owner] (const auto& l) { return l.owner == owner; }),
                        list.end());
        }
    }

    void SettingsManager::notifyListeners (const juce::String& key)
    {
        const auto found = listeners.find (key);

        if (found == listeners.end())
            return;

        // A copy, so a callback may add or remove listeners.
        const auto list = found->second;

        for (const auto& l : list)
            l.callback();
    }

    void SettingsManager::notifyListenersOf (void* owner)
    {
        std::vector<std::function<void()>> callbacks;

        for (const auto& entry : listeners)
            for (const auto& l : entry.second)
                if (l.owner == owner)
                    callbacks.push_back (l.callback);

        for (const auto& callback : callbacks)
            callback();
    }
} // namespace hv
