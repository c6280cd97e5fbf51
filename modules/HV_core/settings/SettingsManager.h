#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace hv
{
    /** One callback of the settings manager's notification table. The owner pointer only finds the
        owner's entries again; the callback must not be empty. */
    struct SettingsListener
    {
        void* owner = nullptr;
        std::function<void()> callback;
    };

    /** The process-wide settings: the user-wide "Settings.xml" in the product folder, one attribute of
        its root element per key. Every set and remove is written at once, under a lock shared with
        other processes of the product: the file is read again, only this change is applied to it, and
        the merged document replaces the file atomically and becomes the one the getters read.

        A file that does not parse, or is larger than maxFileBytes (checked before it is read), is moved
        aside as "Settings.xml.bad" and a fresh one is written. A
        file that cannot be read (a folder in its place, no permission) is left alone: the getters
        start from defaults, changes are kept in memory for the run and nothing is written over it. A
        failed write keeps the value in memory; it goes with the next write that succeeds. Each
        failure to keep the settings on disk writes a line with the system's reason and goes to
        SettingsSaveReporter, which tells the user once a run.

        Message thread only (creation may happen on any thread). */
    class SettingsManager : public juce::DeletedAtShutdown
    {
    public:
        ~SettingsManager() override;

        // getInstance(): the process-wide manager, created (and the file read) on first use and again
        // after a deletion.
        JUCE_DECLARE_SINGLETON (SettingsManager, false)

        bool hasKey (const juce::String& key) const;

        /** True when the text starts, after white space, with "1", "T", "t", "Y" or "y". */
        bool getBool (const juce::String& key) const;
        /** The leading integer of the text ("12abc" reads 12); 0 without digits. */
        int getInt (const juce::String& key) const;
        double getDouble (const juce::String& key) const;
        juce::String getString (const juce::String& key) const;

        /** Store the value (a bool as "1" or "0"), write the file, then call the key's callbacks. */
        void setBool (const juce::String& key, bool value);
        void setInt (const juce::String& key, int value);
        void setDouble (const juce::String& key, double value);
        void setString (const juce::String& key, const juce::String& value);

        /** Remove the key and write the file; no callback is called. A missing key writes nothing. */
        void removeKey (const juce::String& key);

        /** Appends the callback to the key's list; an empty callback is refused. */
        void addListener (void* owner, const juce::String& key, std::function<void()> callback);
        /** Removes every entry of the owner; the others keep their order. */
        void removeListener (void* owner);
        void notifyListeners (const juce::String& key);
        /** Calls the owner's callbacks: keys in string order, each key's entries in registration order. */
        void notifyListenersOf (void* owner);

        /** Far more than the settings ever hold: a larger file is refused unread. */
        static constexpr size_t maxFileBytes = 4 * 1024 * 1024;

        /** The file this manager reads and writes. */
        juce::File getSettingsFile() const { return settingsFile; }

        //==============================================================================
        /** Failures tests can ask for, where the file system would not produce them (tests may run as
            root, which no permission stops). */
        struct InjectedFaults
        {
            bool unreadable = false; // the file exists but cannot be opened for reading
            bool failWrites = false; // every write of the file fails as on a full disk
        };

        /** Deletes the manager, so the next use starts from the file again, and clears any injected
            faults. */
        static void resetForTests();
        /** Takes effect at the next read or write of the file. */
        static void injectFaultsForTests (InjectedFaults faults);

    private:
        SettingsManager();

        void store (const juce::String& key, const juce::String* value);
        void writeChanges();
        void reportWriteFailure (const juce::String& reason) const;

        juce::File settingsFile;
        std::unique_ptr<juce::XmlElement> rootElement;
        std::map<juce::String, std::vector<SettingsListener>> listeners;

        // Keys changed in memory that no write has carried to the file yet.
        juce::StringArray pendingKeys;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsManager)
    };
} // namespace hv
