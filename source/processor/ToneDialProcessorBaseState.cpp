// ToneDialProcessorBase: the saved state ("ToneDialState") and the custom impulse response.
//
// A saved state is outside input: everything is read and checked before anything is applied, values
// that make no sense fall back to their defaults, and processing resumes on every way out.

#include "ImpulseResponseFile.h"
#include "ToneDialProcessorBase.h"
#include "identifiers/Identifiers.h"
#include "modules/base/HalvaneProcessorModuleBase.h"
#include "modules/cab/CabProcessor.h"
#include "modules/cab/ImpulseResponsePreparation.h"
#include "processor/ExternalXmlReader.h"
#include "processor/OutsideAudio.h"
#include "processor/OutsideText.h"
#include "processor/ParameterStateSanitiser.h"

#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

namespace
{
    const juce::String stateTag { "ToneDialState" };
    const juce::String versionNumber { "versionNumber" };
    const juce::String uiWidthAttribute { "uiWidth" };
    const juce::String monoOn { "monoOn" };
    const juce::String cabIrValueAttribute { "cabIrValue" };
    const juce::String ultraQualityOn { "ultraQualityOn" };
    const juce::String customIrPathAttribute { "customIrPath" };
    const juce::String customIrWavData { "customIrWavData" };
    const juce::String customIrSampleRateAttribute { "customIrSampleRate" };

    constexpr int minimumEditorWidth = 500;
    constexpr int maximumEditorWidth = 5000;

    constexpr int customCabinet = 2;

    /** Calls resume on every way out of a restore. */
    struct ScopedSuspension
    {
        explicit ScopedSuspension (juce::AudioProcessor& p)
            : processor (p)
        {
            processor.suspendProcessing (true);
        }
        ~ScopedSuspension() { processor.suspendProcessing (false); }

        juce::AudioProcessor& processor;
    };

    /** The document a saved block holds, or null when the block is not one. */
    std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8)
            return nullptr;

        return hv::ExternalXmlReader::parseBinary (data, sizeInBytes, "The saved state");
    }

    struct SavedModuleState
    {
        int uid = 0;
        int factoryId = -1;
        juce::var instanceId;
        bool hasState = false;
        juce::MemoryBlock state;
    };

    juce::var savedNodeProperty (const juce::XmlElement& filter, const juce::String& name)
    {
        juce::var found;
        for (auto* property : filter.getChildWithTagNameIterator (hv::ids::property))
            if (property->getStringAttribute (hv::ids::name) == name)
                found = property->getStringAttribute (hv::ids::value);
        return found;
    }

    /** Every saved module state of a graph document, decoded. */
    std::vector<SavedModuleState> decodeModuleStates (const juce::XmlElement& graphState)
    {
        std::vector<SavedModuleState> saved;
        for (auto* filter : graphState.getChildWithTagNameIterator (hv::ids::filter))
        {
            SavedModuleState entry;
            entry.uid = savedNodeProperty (*filter, hv::ids::uid).toString().getIntValue();
            entry.factoryId = savedNodeProperty (*filter, hv::ids::factoryId).isVoid()
                                  ? -1
                                  : savedNodeProperty (*filter, hv::ids::factoryId).toString().getIntValue();
            entry.instanceId = savedNodeProperty (*filter, hv::ids::nodeInstanceId.toString());

            if (auto* stateXml = filter->getChildByName (hv::ids::state))
            {
                entry.hasState = Quillfern::ProcessorGraph::decodeStateText (stateXml->getAllSubText(), entry.state);
                if (!entry.hasState)
                    juce::Logger::writeToLog ("Refused the saved state of node " + juce::String (entry.uid));
            }

            saved.push_back (std::move (entry));
        }
        return saved;
    }

    /** Gives each live module its saved state, or its defaults when the saved graph has no usable
        state for it, so that no setting survives from what was loaded before. */
    void applyModuleStates (juce::AudioProcessorGraph& graph, const std::vector<SavedModuleState>& saved)
    {
        std::set<juce::uint32> restored;

        for (auto& entry : saved)
        {
            auto* node = entry.uid > 0
                             ? graph.getNodeForId (juce::AudioProcessorGraph::NodeID { (juce::uint32)entry.uid })
                             : nullptr;

            if (node == nullptr)
            {
                juce::Logger::writeToLog ("Node not found in graph. Factory ID: " + juce::String (entry.factoryId)
                                          + " Instance ID: " + entry.instanceId.toString());
                continue;
            }

            const int liveType = node->properties.getWithDefault (hv::ids::factoryId, -1);
            if (liveType != entry.factoryId)
            {
                juce::Logger::writeToLog ("Node " + juce::String (entry.uid) + " is of type " + juce::String (liveType)
                                          + ", the saved one of type " + juce::String (entry.factoryId) + ": skipped");
                continue;
            }

            juce::Logger::writeToLog ("Found Node of type: " + node->getProcessor()->getName()
                                      + " with instance ID: " + entry.instanceId.toString());

            if (entry.hasState)
            {
                node->getProcessor()->setStateInformation (entry.state.getData(), (int)entry.state.getSize());
                restored.insert (node->nodeID.uid);
            }
        }

        for (auto* node : graph.getNodes())
            if (auto* module = dynamic_cast<HalvaneProcessorModuleBase*> (node->getProcessor()))
                if (restored.count (node->nodeID.uid) == 0)
                {
                    if (!saved.empty())
                        juce::Logger::writeToLog ("No saved state for " + module->getName()
                                                  + ": its defaults are used");
                    module->resetToDefaultState();
                }
    }
} // namespace

//==============================================================================
void ToneDialProcessorBase::getStateInformation (juce::MemoryBlock& destData)
{
    juce::Logger::writeToLog ("entering getStateInformation (base tonedial)");
    const HostCallScope scope (*this);

    try
    {
        juce::XmlElement root (stateTag);
        root.setAttribute (versionNumber, JucePlugin_VersionString);

        if (auto parameterXml = parameters.copyState().createXml())
            root.addChildElement (parameterXml.release());

        root.setAttribute (uiWidthAttribute, uiWidth.load());
        root.setAttribute (monoOn, (bool)guiState.getProperty (hv::ids::monoInputMode, true) ? 1 : 0);
        root.setAttribute (cabIrValueAttribute, cabIrValue.load());

        if (dspQualityParam == nullptr)
            juce::Logger::writeToLog ("Warning: dspQualityParam is nullptr");
        root.setAttribute (ultraQualityOn, dspQualityParam != nullptr && dspQualityParam->getIndex() == 1 ? 1 : 0);

        root.setAttribute (customIrPathAttribute, customIrPath);
        root.setAttribute (customIrWavData, encodeCustomIr (customIrBuffer, customIrSampleRate));
        root.setAttribute (customIrSampleRateAttribute, customIrSampleRate);

        if (auto graphXml = graph->createXml())
            root.addChildElement (graphXml.release());

        juce::MemoryBlock saved;
        copyXmlToBinary (root, saved);
        destData.swapWith (saved);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (juce::String ("Error: the state could not be saved: ") + e.what());
    }
    catch (...)
    {
        juce::Logger::writeToLog ("Error: the state could not be saved");
    }
}

void ToneDialProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    juce::Logger::writeToLog ("entering setStateInformation at " + juce::Time::getCurrentTime().toISO8601 (true));

    const HostCallScope scope (*this);
    const ScopedSuspension suspension (*this);

    // Nothing thrown may reach the host. Everything is read before anything is applied, so a
    // failure while reading keeps the last good state.
    try
    {
        restoreState (data, sizeInBytes);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (juce::String ("Error: the state could not be restored: ") + e.what());
    }
    catch (...)
    {
        juce::Logger::writeToLog ("Error: the state could not be restored");
    }
}

bool ToneDialProcessorBase::isSavedState (const void* data, int sizeInBytes) const
{
    // The same reading and the same tests as restoreState; a document without a version number is
    // the older form, which any tag may carry.
    const auto xml = readStateXml (data, sizeInBytes);
    return xml != nullptr && (!xml->hasAttribute (versionNumber) || xml->hasTagName (stateTag));
}

void ToneDialProcessorBase::restoreState (const void* data, int sizeInBytes)
{
    auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    if (!xml->hasAttribute (versionNumber))
    {
        xml = convertOldState (data, sizeInBytes);
        if (xml == nullptr)
            return;
    }

    if (!xml->hasTagName (stateTag))
        return;

    // Read and check everything first, so that a bad value never leaves half a project applied.
    const auto width =
        juce::jlimit (minimumEditorWidth, maximumEditorWidth, xml->getIntAttribute (uiWidthAttribute, 1000));
    const bool monoInput = xml->getBoolAttribute (monoOn, true);
    auto cabinet = xml->getIntAttribute (cabIrValueAttribute, 0);
    if (cabinet < 0 || cabinet > 3)
        cabinet = 0;
    const bool highQuality = xml->getBoolAttribute (ultraQualityOn, true);
    const auto path = xml->getStringAttribute (customIrPathAttribute);
    auto rate = xml->getDoubleAttribute (customIrSampleRateAttribute, 0.0);
    const auto wavText = xml->getStringAttribute (customIrWavData);
    auto customIr = decodeCustomIr (wavText, rate);

    if (customIr.getNumSamples() == 0)
    {
        rate = 0.0;
        // A project that plays its own response but whose response does not come back must not
        // go on playing the previous project's one.
        if (cabinet == customCabinet || wavText.isNotEmpty())
        {
            juce::Logger::writeToLog ("Error: the saved custom IR could not be read");
            irReadError.store (true);
            if (cabinet == customCabinet)
                cabinet = 0;
        }
    }

    auto* parameterXml = xml->getChildByName (parameters.state.getType().toString());
    juce::Logger::writeToLog (juce::String ("Loading param tree, found: ") + (parameterXml != nullptr ? "yes" : "no"));

    // A saved tree defines every parameter: those it lacks take their defaults, the quality the
    // attribute's. Without a tree the parameters keep their values.
    juce::ValueTree restoredParameters;
    if (parameterXml != nullptr)
    {
        restoredParameters = hv::sanitiseParameterState (*parameterXml, parameters);

        const auto qualityId = hv::ids::dspQuality.getParamID();
        if (!restoredParameters.getChildWithProperty ("id", qualityId).isValid())
        {
            juce::ValueTree quality ("PARAM");
            quality.setProperty ("id", qualityId, nullptr);
            quality.setProperty ("value", highQuality ? 1.0f : 0.0f, nullptr);
            restoredParameters.appendChild (quality, nullptr);
        }

        hv::addMissingParameters (restoredParameters, parameters);
    }

    // Without a saved graph every module starts from its defaults.
    const auto* graphXml = xml->getChildByName (hv::ids::filterGraph);
    const auto moduleStates = graphXml != nullptr ? decodeModuleStates (*graphXml) : std::vector<SavedModuleState>();

    // A module's state is parsed by the module itself: one the reader would refuse refuses the project.
    for (const auto& entry : moduleStates)
    {
        if (!entry.hasState)
            continue;

        const auto source = "The saved state of node " + juce::String (entry.uid);
        const auto text = hv::OutsideText::decode (entry.state.getData(), entry.state.getSize(), source);

        if (!text.has_value() || !hv::ExternalXmlReader::accepts (*text, source))
            return;
    }

    // Apply.
    uiWidth = width;
    guiState.setProperty (hv::ids::monoInputMode, monoInput, nullptr);
    updateChannelConfig();
    cabIrValue.store (cabinet);

    if (restoredParameters.isValid())
        hv::applyParameterState (parameters, restoredParameters);
    else if (dspQualityParam != nullptr)
        dspQualityParam->setValueNotifyingHost (highQuality ? 1.0f : 0.0f);
    else
        juce::Logger::writeToLog ("Warning: dspQualityParam is nullptr");

    customIrPath = path;
    customIrSampleRate = rate;
    customIrBuffer = std::move (customIr);

    applyModuleStates (graph->audioGraph, moduleStates);
    rewireGraph();
    initializeModules();

    updateChannelConfig();
    noteStateChange();
    notifyStateRestored();
}

std::unique_ptr<juce::XmlElement> ToneDialProcessorBase::convertOldState (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    auto old = hv::ExternalXmlReader::parseBinary (data, sizeInBytes, "The saved state");
    if (old == nullptr)
        return nullptr;

    juce::Logger::writeToLog ("old state:" + old->toString());

    auto converted = std::make_unique<juce::XmlElement> (stateTag);
    auto* parameterXml = converted->createNewChildElement ("PARAMETERS");
    for (auto* param : old->getChildWithTagNameIterator ("PARAM"))
    {
        // "nan" or "inf" is no value (and writing it out is undefined): the parameter keeps its
        // default, as it does when the restore finds no number.
        const auto value = param->getDoubleAttribute ("value", 0.0);
        if (!std::isfinite (value))
            continue;

        auto* entry = parameterXml->createNewChildElement ("PARAM");
        entry->setAttribute ("id", param->getStringAttribute ("id"));
        entry->setAttribute ("value", value);
    }

    for (int i = 0; i < old->getNumAttributes(); ++i)
        converted->setAttribute (old->getAttributeName (i), old->getAttributeValue (i));

    if (old->hasAttribute (customIrPathAttribute))
    {
        const auto cabinet = converted->getIntAttribute (cabIrValueAttribute, 0);
        const auto path = old->getStringAttribute (customIrPathAttribute);
        const bool exists = juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();

        // The file is only read here: the restore applies what the converted document holds.
        juce::AudioBuffer<float> ir;
        double rate = 0.0;
        if (cabinet == customCabinet || exists)
        {
            if (readCustomIrFile (path, ir, rate))
            {
                converted->setAttribute (customIrWavData, encodeCustomIr (ir, rate));
                converted->setAttribute (customIrSampleRateAttribute, rate);
            }
            else if (cabinet == customCabinet)
            {
                converted->setAttribute (cabIrValueAttribute, 1);
            }
        }
        else
        {
            converted->removeAttribute (customIrPathAttribute);
        }
    }

    juce::Logger::writeToLog ("new state tree: " + converted->toString());
    return converted;
}

void ToneDialProcessorBase::restoreGraphState (const juce::XmlElement& graphState)
{
    if (!graphState.hasTagName (hv::ids::filterGraph))
    {
        juce::Logger::writeToLog ("No graph state found in XML");
        return;
    }

    // Decode every saved module state before touching a live module.
    applyModuleStates (graph->audioGraph, decodeModuleStates (graphState));
}

void ToneDialProcessorBase::applyCabinetChoice()
{
    if (cabProcessor == nullptr)
        return;

    // Without a response of its own the project leaves none behind for a later custom choice.
    if (customIrBuffer.getNumSamples() > 0)
        cabProcessor->setExternalImpulseResponse (customIrBuffer, customIrSampleRate);
    else
        cabProcessor->clearExternalImpulseResponse();

    appliedCabIrValue.store (cabIrValue.load());
    cabProcessor->setSelectedIR (cabIrValue.load(), true);
}

void ToneDialProcessorBase::notifyStateRestored()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        onSetStateUpdate();
        return;
    }

    // The editor's handler touches components: run it on the message thread, and only if this
    // processor still exists by then.
    juce::WeakReference<ToneDialProcessorBase> weak (this);
    juce::MessageManager::callAsync (
        [weak]
        {
            if (auto* processor = weak.get())
                processor->onSetStateUpdate();
        });
}

//==============================================================================
juce::String ToneDialProcessorBase::encodeCustomIr (const juce::AudioBuffer<float>& ir, double sampleRate)
{
    if (ir.getNumSamples() <= 0 || ir.getNumChannels() <= 0)
        return {};

    juce::MemoryBlock wav;
    juce::WavAudioFormat format;
    writeIrAsWav (ir, wav, format, sampleRate);
    return wav.toBase64Encoding();
}

juce::AudioBuffer<float> ToneDialProcessorBase::decodeCustomIr (const juce::String& text, double sampleRate)
{
    juce::AudioBuffer<float> ir;
    if (text.isEmpty() || !isUsableIrSampleRate (sampleRate))
        return ir;

    juce::MemoryBlock wav;
    if (!Quillfern::ProcessorGraph::decodeStateText (text, wav))
        return ir;

    // A saved response is at most one second long.
    juce::WavAudioFormat format;
    if (!readIrFromWav (wav.getData(), wav.getSize(), ir, format, (int)sampleRate, sampleRate))
        ir.setSize (0, 0);
    return ir;
}

bool ToneDialProcessorBase::readCustomIrFile (const juce::String& path, juce::AudioBuffer<float>& dest, double& rate)
{
    // Paths come from the editor and from saved projects: only absolute paths to regular files are
    // opened (a FIFO or a device would hang the message thread).
    std::error_code error;
    if (!juce::File::isAbsolutePath (path) || !std::filesystem::is_regular_file (path.toStdString(), error))
    {
        juce::Logger::writeToLog ("Error: IR file does not exist");
        irFileError.store (true);
        return false;
    }

    // Said as it is: the file may be a perfectly good response that another user owns.
    if (!juce::File (path).hasReadAccess())
    {
        juce::Logger::writeToLog ("Error: no permission to read the impulse response " + path);
        irPermissionError.store (true);
        return false;
    }

    // Said before any decoder sees the file: one may search a large file whole for its first frame.
    const auto size = juce::File (path).getSize();
    if (size > largestCustomIrFileBytes)
    {
        juce::Logger::writeToLog ("Error: IR too long: the file holds " + juce::String (size) + " bytes, more than the "
                                  + juce::String (largestCustomIrFileBytes) + " a response can take");
        irTooLongError.store (true);
        return false;
    }

    // Any format the framework reads by its extension, each rebuilt before its reader sees it.
    auto opened =
        hv::OutsideAudio::open (juce::File (path), irFormatManager, "the impulse response", keptCustomIrSeconds);
    const auto reader = std::move (opened.reader);
    if (reader == nullptr)
    {
        if (opened.refusal.isEmpty())
            juce::Logger::writeToLog ("Error: Unable to create reader for IR file");
        irFileError.store (true);
        return false;
    }

    // A rate a saved project could not bring back is refused now rather than lost then.
    if (!describesReadableAudio (*reader) || !isUsableIrSampleRate (reader->sampleRate))
    {
        juce::Logger::writeToLog ("Error: Unable to read IR file");
        irReadError.store (true);
        return false;
    }

    const auto fileRate = reader->sampleRate;
    const auto length = reader->lengthInSamples;
    const auto duration = (double)length / fileRate;
    if (duration > longestCustomIrSeconds)
    {
        juce::Logger::writeToLog ("Error: IR too long: " + juce::String (length) + " samples, "
                                  + juce::String (duration) + " seconds");
        irTooLongError.store (true);
        return false;
    }

    // The first second is kept, and never more than the file holds: a damaged header can claim
    // thousands of channels and hours of data in a file of a few bytes.
    const auto samples =
        (int)juce::jmin (hv::OutsideAudio::framesHeld (*reader, size), (juce::int64) (fileRate * keptCustomIrSeconds));
    if (samples <= 0 || !readFiniteIr (*reader, samples, dest))
    {
        juce::Logger::writeToLog ("Error: Unable to read IR file");
        irReadError.store (true);
        return false;
    }

    // A response the cabinet would trim to nothing would silence the output without a word.
    if (!ImpulseResponsePreparation::keepsSignal (dest))
    {
        juce::Logger::writeToLog ("Error: IR holds no signal (every kept sample below -80 dBFS)");
        irSilentError.store (true);
        return false;
    }

    rate = fileRate;
    return true;
}

bool ToneDialProcessorBase::setCustomIRPath (juce::StringRef pathRef)
{
    juce::Logger::writeToLog ("entering setCustomIRPath (base tonedial)");
    const HostCallScope scope (*this);
    const juce::String path (pathRef);

    juce::AudioBuffer<float> read;
    double rate = 0.0;
    if (!readCustomIrFile (path, read, rate))
        return false;

    customIrBuffer = std::move (read);
    customIrSampleRate = rate;
    if (cabProcessor != nullptr)
        cabProcessor->setExternalImpulseResponse (customIrBuffer, customIrSampleRate);
    customIrPath = path;
    noteStateChange();
    setCabIrValue (customCabinet);
    if (cabProcessor != nullptr)
        cabProcessor->setSelectedIR (cabIrValue.load(), false);
    return true;
}

void ToneDialProcessorBase::resetIrErrorFlags()
{
    irFileError.store (false);
    irReadError.store (false);
    irTooLongError.store (false);
    irSilentError.store (false);
    irPermissionError.store (false);
}
