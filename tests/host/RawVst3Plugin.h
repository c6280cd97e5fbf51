/*
 * Loads the bundle's shared library and drives one plug-in instance by direct VST3 calls.
 * RawModule enters the library and owns the factory, from which RawPlugin creates and connects its
 * objects. The plug-in must be destroyed before the module, whose library holds its code, and the
 * host context must outlive the plug-in. Constructors report failure only by leaving pointers
 * null, so check the factory before building a RawPlugin and isValid() before activating it or
 * changing its buses.
 */
#pragma once

// The built bundle's module, instance and host context through the raw VST3 interfaces, with no
// framework in between: the calls a host other than JUCE's makes, and only those.
#include "HostedPlugin.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <cstring>

namespace host::raw
{
    using namespace Steinberg;

    /** The host context handed to initialize(); plug-ins read the host's name from it. */
    class TestHostApplication : public Vst::IHostApplication
    {
    public:
        // Only the pointer is kept, so the string must outlive this object.
        explicit TestHostApplication (const char* nameToUse)
            : name (nameToUse)
        {
        }

        tresult PLUGIN_API getName (Vst::String128 out) override
        {
            // Clearing the whole buffer first provides the terminator: the loop writes at most 127
            // of the 128 characters, so the last one stays zero.
            std::memset (out, 0, sizeof (Vst::String128));
            const juce::String text (name);
            const auto utf16 = text.toUTF16();
            for (int i = 0; i < 127 && utf16[i] != 0; ++i)
                out[i] = (Vst::TChar)utf16[i];
            return kResultOk;
        }

        // A plug-in that asks the host for a message or attribute list gets null and must do
        // without.
        tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
        {
            *obj = nullptr;
            return kNotImplemented;
        }

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (FUnknownPrivate::iidEqual (iid, FUnknown_iid)
                || FUnknownPrivate::iidEqual (iid, Vst::IHostApplication_iid))
            {
                *obj = this;
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }

        // Lives on the test's stack, longer than the plug-in.
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

    private:
        const char* name;
    };

    // Accepts a null object and then returns null, so callers can query a controller that was
    // never created. A non-null result carries its own reference, which the caller must release.
    template <typename Interface>
    Interface* queryAs (FUnknown* object, const TUID iid)
    {
        void* result = nullptr;
        if (object == nullptr || object->queryInterface (iid, &result) != kResultOk)
            return nullptr;
        return static_cast<Interface*> (result);
    }

    /** The bundle's module, entered and left the way a Linux host does. */
    class RawModule
    {
    public:
        RawModule()
        {
            // The binary is named after the bundle: Name.vst3 holds Contents/x86_64-linux/Name.so.
            const auto binary =
                juce::File (host::bundlePath())
                    .getChildFile ("Contents/x86_64-linux")
                    .getChildFile (juce::File (host::bundlePath()).getFileNameWithoutExtension() + ".so");
            if (!library.open (binary.getFullPathName()))
                return;

            using EntryFunction = bool (*) (void*);
            using FactoryFunction = IPluginFactory* (*)();
            auto entry = reinterpret_cast<EntryFunction> (library.getFunction ("ModuleEntry"));
            auto getFactory = reinterpret_cast<FactoryFunction> (library.getFunction ("GetPluginFactory"));
            // The entry function is called last, only once both symbols are known to exist, so a
            // module that can't supply a factory is never entered.
            if (entry == nullptr || getFactory == nullptr || !entry (library.getNativeHandle()))
                return;

            // Set only after a successful entry, so that the destructor pairs ModuleExit with it
            // and skips it otherwise.
            entered = true;
            factory = getFactory();
        }

        ~RawModule()
        {
            // The factory goes while the module is still entered. The library member is destroyed
            // after this body, so the exit function's code is still loaded when it runs.
            if (factory != nullptr)
                factory->release();

            if (entered)
                if (auto exitModule = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit")))
                    exitModule();
        }

        // Owned by the module; null when the library, a symbol or the entry call failed.
        IPluginFactory* factory = nullptr;

    private:
        juce::DynamicLibrary library;
        bool entered = false;
    };

    /** Component, processor and controller of one instance, connected to each other directly. */
    struct RawPlugin
    {
        RawPlugin (IPluginFactory& factory, FUnknown& hostContext)
        {
            // Takes the first audio effect class that can be created; classes of other categories,
            // such as the controller's, are skipped.
            for (int32 i = 0; i < factory.countClasses() && component == nullptr; ++i)
            {
                PClassInfo info;
                if (factory.getClassInfo (i, &info) != kResultOk
                    || std::strcmp (info.category, kVstAudioEffectClass) != 0)
                    continue;

                void* object = nullptr;
                if (factory.createInstance (info.cid, Vst::IComponent_iid, &object) == kResultOk)
                    component = static_cast<Vst::IComponent*> (object);
            }

            // When this fails, processor and controller stay null, which makes isValid() false.
            if (component == nullptr || component->initialize (&hostContext) != kResultOk)
                return;

            processor = queryAs<Vst::IAudioProcessor> (component, Vst::IAudioProcessor_iid);

            TUID controllerId;
            void* object = nullptr;
            // The controller is created as a separate object from the class the component names.
            // If the component names none, controller stays null and the instance does not count
            // as valid.
            if (component->getControllerClassId (controllerId) == kResultOk
                && factory.createInstance (controllerId, Vst::IEditController_iid, &object) == kResultOk)
            {
                controller = static_cast<Vst::IEditController*> (object);
                controller->initialize (&hostContext);
            }

            componentPoint = queryAs<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
            controllerPoint = queryAs<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                // Each side sends only to the peer it was given, so the link is made in both
                // directions.
                componentPoint->connect (controllerPoint);
                controllerPoint->connect (componentPoint);
            }
        }

        ~RawPlugin()
        {
            // Teardown mirrors construction: processing stops first, the peers are parted while
            // both still exist, and the extra interface references go before the objects are
            // terminated and released.
            deactivate();

            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->disconnect (controllerPoint);
                controllerPoint->disconnect (componentPoint);
            }

            for (FUnknown* object : { (FUnknown*)componentPoint, (FUnknown*)controllerPoint, (FUnknown*)processor })
                if (object != nullptr)
                    object->release();

            if (controller != nullptr)
            {
                controller->terminate();
                controller->release();
            }

            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }
        }

        bool isValid() const { return component != nullptr && processor != nullptr && controller != nullptr; }

        // The component is made active before processing starts, and deactivate() undoes the two
        // in reverse. Needs a valid instance, as neither pointer is checked.
        void activate()
        {
            component->setActive (true);
            processor->setProcessing (true);
            active = true;
        }

        // Does nothing when inactive, so the destructor can call it even on an instance whose
        // processor was never obtained.
        void deactivate()
        {
            if (!active)
                return;
            processor->setProcessing (false);
            component->setActive (false);
            active = false;
        }

        /** What the host does whenever the set of connected pins changes: both audio buses stay on,
            the arrangements are set while inactive, and the result of that call is not looked at. */
        void enableIo (Vst::SpeakerArrangement input, Vst::SpeakerArrangement output)
        {
            // Remembered because deactivate() clears the flag; an instance that was inactive on
            // entry stays inactive.
            const auto wasActive = active;
            deactivate();
            component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
            component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
            processor->setBusArrangements (&input, 1, &output, 1);
            if (wasActive)
                activate();
        }

        Vst::IComponent* component = nullptr;
        Vst::IAudioProcessor* processor = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
        bool active = false;
    };
} // namespace host::raw
