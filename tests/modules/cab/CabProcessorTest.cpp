/*
 * Checks the cabinet processor against results worked out separately. Decoding is compared with
 * WAV files built byte by byte or with the raw data chunk of the built-in file, and audio with a
 * ReferenceConvolution scaled by the expected gain. In the audio tests noise is copied, one copy
 * goes through processBlock in place and the other through the reference. Both carry history from
 * block to block, so a reference must receive the same blocks in the same order as the processor,
 * even those whose result is not compared. Captured log lines show which path a store or a
 * selection took.
 */
#include "CabTestHelpers.h"
#include "identifiers/Identifiers.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <regex>
#include <thread>

namespace
{
    using namespace cab_testing;
    using testing_support::ScopedLogCapture;

    // Marks a response refused for its zero rate; the tests match the text exactly.
    const char* const initialiseLine = "Trying to initialize an IR with sampleRate 0.0!!!";
    // Written when the chosen slot is empty, whatever the reason it is empty, not just after a
    // zero rate.
    const char* const selectLine = "Trying to select an IR with sampleRate 0.0!!!";
    constexpr float fiveDb = 1.7782794f; // 10^(5/20)

    //==============================================================================
    /** A WAV file written by hand, with chunks a reader must step over. */
    struct WavSpec
    {
        int numChannels;
        int fileSampleRate;
        bool isFloat; // else 16-bit integers
        // Each pair is a chunk's id and its content. The id must have at least four characters, as
        // exactly four are copied.
        std::vector<std::pair<std::string, std::string>> chunksBeforeData;
        std::vector<std::pair<std::string, std::string>> chunksAfterData;
    };

    // Writes the low numBytes bytes, lowest first, whatever the host's byte order. 96000 is
    // 0x17700 and becomes 00 77 01 00 in four bytes. Higher bytes are dropped, which lets a
    // sign-extended 16-bit sample be written in two.
    void appendLE (juce::MemoryBlock& block, juce::uint32 value, int numBytes)
    {
        for (int i = 0; i < numBytes; ++i)
        {
            const auto byte = (char)((value >> (8 * i)) & 0xff);
            block.append (&byte, 1);
        }
    }

    // The size field counts the content alone, without header or pad. Three bytes of content
    // therefore take 4 + 4 + 3 + 1 = 12 bytes in the file while the field says 3.
    void appendChunk (juce::MemoryBlock& block, const std::string& id, const void* data, size_t size)
    {
        block.append (id.data(), 4);
        appendLE (block, (juce::uint32)size, 4);
        block.append (data, size);

        // Chunks of odd size carry a pad byte.
        if ((size & 1) != 0)
            appendLE (block, 0, 1);
    }

    /** The samples the file holds: a decaying alternating ramp, different per channel. */
    float sampleValue (int channel, int index)
    {
        // Channel 0 starts 0.9, -0.89, 0.88 and channel 1 has half of that, so swapped channels or
        // a shift by one sample show up. After index 190 the magnitude passes 1, which floats can
        // hold but 16-bit samples cannot, so an integer file has to stay shorter than that.
        const auto value = (index % 2 == 0 ? 1.0f : -1.0f) * (0.9f - 0.01f * (float)index) / (float)(channel + 1);
        // Rounding to a multiple of 1/32768 lets both sample formats give back the identical
        // float, so the decoding test can compare with == and needs no tolerance.
        return std::round (value * 32768.0f) / 32768.0f; // exactly representable in 16 bits too
    }

    // Builds the file from the inside out, since a size field can only be written once the content
    // it counts is complete.
    juce::MemoryBlock makeWav (const WavSpec& spec, int numSamples)
    {
        const auto bytesPerSample = spec.isFloat ? 4 : 2;

        juce::MemoryBlock fmt;
        // Format tag 3 means IEEE float and 1 means integer PCM.
        appendLE (fmt, spec.isFloat ? 3 : 1, 2);
        appendLE (fmt, (juce::uint32)spec.numChannels, 2);
        appendLE (fmt, (juce::uint32)spec.fileSampleRate, 4);
        // Bytes per second, then bytes per frame and bits per sample. For 16-bit stereo at 44100
        // Hz these are 176400, 4 and 16, and they have to agree with each other.
        appendLE (fmt, (juce::uint32) (spec.fileSampleRate * spec.numChannels * bytesPerSample), 4);
        appendLE (fmt, (juce::uint32) (spec.numChannels * bytesPerSample), 2);
        appendLE (fmt, (juce::uint32) (8 * bytesPerSample), 2);

        juce::MemoryBlock data;
        // Samples are interleaved: all channels of one frame come before the next frame.
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < spec.numChannels; ++ch)
            {
                const auto value = sampleValue (ch, i);
                if (spec.isFloat)
                {
                    juce::uint32 bits;
                    // Copies the bit pattern; converting the float to an integer would round its
                    // value instead.
                    std::memcpy (&bits, &value, 4);
                    appendLE (data, bits, 4);
                }
                else
                {
                    // The step through int16 gives two's complement: -0.5 becomes -16384, of which
                    // the low two bytes 00 C0 are written.
                    appendLE (data, (juce::uint32) (juce::int16)std::lround (value * 32768.0f), 2);
                }
            }

        juce::MemoryBlock body;
        body.append ("WAVE", 4);
        appendChunk (body, "fmt ", fmt.getData(), fmt.getSize());
        for (auto& [id, content] : spec.chunksBeforeData)
            appendChunk (body, id, content.data(), content.size());
        appendChunk (body, "data", data.getData(), data.getSize());
        for (auto& [id, content] : spec.chunksAfterData)
            appendChunk (body, id, content.data(), content.size());

        juce::MemoryBlock file;
        file.append ("RIFF", 4);
        // The RIFF size covers everything after this field, including the "WAVE" tag, which is why
        // the tag is part of body.
        appendLE (file, (juce::uint32)body.getSize(), 4);
        file.append (body.getData(), body.getSize());
        return file;
    }

    /** The samples of the "data" chunk of a WAV file of 32-bit floats, found by walking its chunks. */
    std::vector<float> dataChunkFloats (const char* file, int size)
    {
        // Skips "RIFF", the size field and "WAVE", four bytes each, to reach the first chunk.
        int position = 12;
        while (position + 8 <= size)
        {
            juce::uint32 chunkSize;
            // Size and samples are copied in host byte order, which matches the file's on a
            // little-endian machine.
            std::memcpy (&chunkSize, file + position + 4, 4);

            if (std::memcmp (file + position, "data", 4) == 0)
            {
                std::vector<float> samples (chunkSize / 4);
                std::memcpy (samples.data(), file + position + 8, samples.size() * 4);
                return samples;
            }

            // Steps over header, content and pad byte: a chunk of size 5 moves on by 8 + 5 + 1 =
            // 14. Without the pad, the next header would be read one byte early.
            position += 8 + (int)chunkSize + (int)(chunkSize & 1);
        }
        // With no data chunk the result is empty, which the caller's size assertion then reports.
        return {};
    }

    //==============================================================================
    TEST (CabProcessor, TheBuiltInResponseDecodesAsOneChannelOf26176FloatsAt96kHz)
    {
        const auto cab = makeCab();
        const auto raw =
            dataChunkFloats (BinaryData::Vesp_Vovi_Final_IR_Mix6_wav, BinaryData::Vesp_Vovi_Final_IR_Mix6_wavSize);
        // This and the size check on the response must be assertions, because the memcmp below
        // reads that many floats from both.
        ASSERT_EQ (raw.size(), 26176u);

        // Choices 0 and 3 are the two built-in slots, and both are expected to hold the same file
        // here.
        for (const int choice : { 0, 3 })
        {
            SCOPED_TRACE (testing::Message() << "choice " << choice);
            const auto& response = cab->getImpulseResponse (choice);
            ASSERT_EQ (response.getNumChannels(), 1);
            ASSERT_EQ (response.getNumSamples(), 26176);
            EXPECT_EQ (response.getSampleRate(), 96000.0);

            // Bit for bit the data chunk: none of the file's other chunks leaked into the samples.
            EXPECT_EQ (std::memcmp (response.getReadPointer (0), raw.data(), raw.size() * sizeof (float)), 0);
        }

        // Choice 2 stays empty until a custom response is stored; choice 1 means no cabinet and
        // has no response.
        EXPECT_TRUE (cab->getImpulseResponse (2).isEmpty());
        EXPECT_TRUE (cab->getImpulseResponse (1).isEmpty());
    }

    TEST (CabProcessor, ResponsesDecodeSkippingExtraChunksAndTakeTheGivenRate)
    {
        // Non-zero filler: read as samples by mistake, it would not pass for silence.
        const std::string peak (16, '\x01');
        const std::string list = "INFOISFT\x05\0\0\0abcd\0";

        struct Case
        {
            const char* name;
            WavSpec spec;
            int numSamples;
            double givenRate;
        };

        // The stereo case says 44100 in its header but is given 96000, so it tells apart a
        // processor that keeps the given rate from one that trusts the file. In the other two
        // cases both rates agree.
        const Case cases[] = {
            { "float, fact and PEAK before, LIST after",
              { 1, 96000, true, { { "fact", "abcd" }, { "PEAK", peak } }, { { "LIST", list } } },
              300,
              96000.0 },
            { "16 bit stereo, odd-sized chunk before", { 2, 44100, false, { { "odd ", "xyz" } }, {} }, 77, 96000.0 },
            { "float, JUNK before, odd chunk after",
              { 1, 48000, true, { { "JUNK", std::string (1770, '\0') } }, { { "id3 ", "12345" } } },
              1000,
              48000.0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto wav = makeWav (c.spec, c.numSamples);
            // Only the first slot gets the hand-written file; the second takes the built-in one,
            // so a failure points at the first.
            const CabProcessor cab ((const char*)wav.getData(),
                                    (int)wav.getSize(),
                                    BinaryData::Vesp_Vovi_Final_IR_Mix6_wav,
                                    BinaryData::Vesp_Vovi_Final_IR_Mix6_wavSize,
                                    c.givenRate,
                                    96000.0);

            const auto& response = cab.getImpulseResponse (0);
            ASSERT_EQ (response.getNumChannels(), c.spec.numChannels);
            ASSERT_EQ (response.getNumSamples(), c.numSamples);
            EXPECT_EQ (response.getSampleRate(), c.givenRate);

            for (int ch = 0; ch < c.spec.numChannels; ++ch)
                for (int i = 0; i < c.numSamples; ++i)
                    ASSERT_EQ (response.getReadPointer (ch)[i], sampleValue (ch, i))
                        << "channel " << ch << ", sample " << i;
        }
    }

    TEST (CabProcessor, UnusableBuiltInDataLeavesItsSlotEmpty)
    {
        const char notAudio[] = "this is not an audio file at all";
        const auto* builtIn = BinaryData::Vesp_Vovi_Final_IR_Mix6_wav;
        const auto builtInSize = BinaryData::Vesp_Vovi_Final_IR_Mix6_wavSize;

        struct Case
        {
            const char* name;
            const char* dataA;
            int sizeA;
            double rateA;
            double rateB;
            bool aEmpty, bEmpty;
            // How often the zero-rate line is expected while both slots are filled.
            int initialiseLines;
            bool selectLineWritten; // the constructor selects choice 0
        };

        // A zero rate is logged, whereas data that cannot be read or is null leaves the slot empty
        // without that line. An empty B brings no selection line, because construction selects A.
        const Case cases[] = {
            { "rate of A is 0", builtIn, builtInSize, 0.0, 96000.0, true, false, 1, true },
            { "rate of B is 0", builtIn, builtInSize, 96000.0, 0.0, false, true, 1, false },
            { "A is not audio", notAudio, (int)sizeof (notAudio), 96000.0, 96000.0, true, false, 0, true },
            { "A is null", nullptr, 0, 96000.0, 96000.0, true, false, 0, true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Must exist before the processor, as the lines under test are written during
            // construction.
            ScopedLogCapture log;
            const CabProcessor cab (c.dataA, c.sizeA, builtIn, builtInSize, c.rateA, c.rateB);

            EXPECT_EQ (cab.getImpulseResponse (0).isEmpty(), c.aEmpty);
            EXPECT_EQ (cab.getImpulseResponse (3).isEmpty(), c.bEmpty);
            EXPECT_EQ (log.count (initialiseLine), c.initialiseLines);
            EXPECT_EQ (log.contains (selectLine), c.selectLineWritten);
            EXPECT_TRUE (log.contains ("entering setSelectedIR with value: 0"));
        }
    }

    //==============================================================================
    TEST (CabProcessor, OutputIsTheConvolutionTimesLevelAndRateCompensation)
    {
        struct Case
        {
            double rate;
            float compensation; // 1 / sqrt (rate / 96000)
            int numChannels;
        };

        // Example: 48000 / 96000 = 0.5 and 1 / sqrt (0.5) = 1.4142135. Rates below 96 kHz are
        // raised and rates above it lowered, with 96 kHz itself left at 1.
        const Case cases[] = { { 44100.0, 1.4754223f, 2 }, { 48000.0, 1.4142135f, 2 },  { 88200.0, 1.0432811f, 1 },
                               { 96000.0, 1.0f, 2 },       { 176400.0, 0.7377111f, 1 }, { 192000.0, 0.70710677f, 2 } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.numChannels << " channel(s)");
            auto cab = makeCab();
            // Until prepare has given a rate, the factor is neutral.
            EXPECT_EQ (cab->getSampleRateCompensation(), 1.0f);

            prepare (*cab, c.rate, 512, c.numChannels);
            EXPECT_FLOAT_EQ (cab->getSampleRateCompensation(), c.compensation);

            ReferenceConvolution reference (cab->getImpulseResponse (0), c.rate, 512, c.numChannels);
            juce::Random random (3);
            juce::MidiBuffer midi;

            // Several blocks are needed because the response is longer than one block: the later
            // ones also contain the tail of the earlier ones.
            for (int block = 0; block < 4; ++block)
            {
                juce::AudioBuffer<float> input (c.numChannels, 512);
                fillNoise (input, random);
                // processBlock overwrites its buffer, so the dry input is kept for the reference.
                auto output = input;
                cab->processBlock (output, midi);

                auto expected = reference.process (input);
                expected.applyGain (fiveDb * c.compensation);
                // The tolerance follows the signal's own peak, 100 dB below it, so loud and quiet
                // cases are judged alike.
                ASSERT_LE (maxDifference (output, expected), 1.0e-5f * peak (expected)) << "block " << block;
            }
        }
    }

    TEST (CabProcessor, ConvolutionOutSetsTheOutputLevel)
    {
        const auto setDb = [] (double db)
        { return [db] (CabProcessor& cab) { cab.moduleState.setProperty (hv::ids::convolutionOut, db, nullptr); }; };
        const auto loadState = [] (const char* text)
        {
            return [text] (CabProcessor& cab)
            {
                // Moves the level to 0 dB first. Otherwise a load that did nothing would still
                // show the 5 dB of construction and pass.
                cab.moduleState.setProperty (hv::ids::convolutionOut, 0.0, nullptr);
                cab.setStateInformation (text, (int)std::strlen (text));
            };
        };

        struct Case
        {
            const char* name;
            std::function<void (CabProcessor&)> apply;
            float gain;
        };

        // The level has a floor: -100 dB and below give a gain of exactly 0, while -99.9 dB still
        // gives 10^(-99.9 / 20). Text is read as a number, and a state lacking the property, or
        // one that cannot be parsed, brings back the default 5 dB.
        const Case cases[] = {
            { "as constructed", [] (CabProcessor&) {}, fiveDb },
            { "0 dB", setDb (0.0), 1.0f },
            { "-6 dB", setDb (-6.0), 0.50118723f },
            { "12 dB", setDb (12.0), 3.9810717f },
            { "-99.9 dB", setDb (-99.9), 1.0115795e-5f }, // 10^(-4.995)
            { "-100 dB", setDb (-100.0), 0.0f },
            { "-130 dB", setDb (-130.0), 0.0f },
            { "text \"-6\"",
              [] (CabProcessor& cab) { cab.moduleState.setProperty (hv::ids::convolutionOut, "-6", nullptr); },
              0.50118723f },
            { "defaults document", loadState (BinaryData::Cab_Defaults_xml), fiveDb },
            { "state without the property", loadState ("<?xml version=\"1.0\"?><Cab/>"), fiveDb },
            { "state that is not XML", loadState ("not xml"), fiveDb },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            auto cab = makeCab();
            // At 96 kHz the rate compensation is 1, so c.gain alone scales the reference below.
            prepare (*cab, 96000.0, 256);
            // Applied after prepare, and the first block is compared too, so a new level has to
            // hold from the first sample onwards.
            c.apply (*cab);
            // The tolerance shrinks with the gain, so for a gain of 0 only an exact 0 passes. The
            // same holds for the audio below: the expected peak is 0 and the output must be pure
            // silence.
            EXPECT_NEAR (cab->getOutputGain(), c.gain, 1.0e-5f * c.gain);

            ReferenceConvolution reference (cab->getImpulseResponse (0), 96000.0, 256, 2);
            juce::Random random (11);
            juce::MidiBuffer midi;

            for (int block = 0; block < 3; ++block)
            {
                juce::AudioBuffer<float> input (2, 256);
                fillNoise (input, random);
                auto output = input;
                cab->processBlock (output, midi);

                auto expected = reference.process (input);
                expected.applyGain (c.gain);
                ASSERT_LE (maxDifference (output, expected), 1.0e-5f * peak (expected)) << "block " << block;
            }
        }
    }

    //==============================================================================
    TEST (CabProcessor, NoCabinetFadesOutThenPassesTheInputAndStartsAgainWithoutATail)
    {
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz");
            // At 44100 Hz the ramp is 2205 samples, 22 blocks and 5 samples, so the fade ends
            // inside a block. At 48000 and 96000 Hz, with 2400 and 4800 samples, it ends on a
            // block boundary.
            constexpr int blockSize = 100;
            const auto rampLength = (int)std::floor (0.05 * rate);

            auto cab = makeCab();
            auto unswitched = makeCab(); // gives the convolved signal the fade starts from
            prepare (*cab, rate, blockSize);
            prepare (*unswitched, rate, blockSize);

            juce::Random random (5);
            juce::MidiBuffer midi;
            juce::AudioBuffer<float> input (2, blockSize);

            // Feeds both processors the same input, so their histories stay equal and wet is what
            // cab would give had it not been switched.
            const auto runBlock = [&] (juce::AudioBuffer<float>& output, juce::AudioBuffer<float>& wet)
            {
                output = input;
                wet = input;
                cab->processBlock (output, midi);
                unswitched->processBlock (wet, midi);
            };

            juce::AudioBuffer<float> output, wet;
            // Fills the convolvers with noise before the switch, so there is a tail that could
            // wrongly come back later.
            for (int block = 0; block < 3; ++block)
            {
                fillNoise (input, random);
                runBlock (output, wet);
            }

            // Choosing 1 works through the bypass parameter, which is what the next check reads.
            cab->setSelectedIR (1, false);
            EXPECT_TRUE (cab->bypassParameter->get());

            // The fade: linear ramps of floor (0.05 x rate) samples, the convolved signal out and the
            // input in.
            juce::SmoothedValue<float> wetGain (1.0f), dryGain (0.0f);
            // The length is set before the target, because a ramp takes its length at the moment
            // its target changes. Reset would also jump to the target if it came second.
            wetGain.reset (rampLength);
            dryGain.reset (rampLength);
            wetGain.setTargetValue (0.0f);
            dryGain.setTargetValue (1.0f);

            // The ramp plus at least three whole blocks: at 44100 Hz 2205 / 100 + 4 = 26 blocks,
            // which leaves 395 samples after the fade.
            const auto numBlocks = rampLength / blockSize + 4;
            for (int block = 0; block < numBlocks; ++block)
            {
                fillNoise (input, random);
                runBlock (output, wet);

                for (int i = 0; i < blockSize; ++i)
                {
                    const auto k = block * blockSize + i;
                    // Taken once per sample and not once per channel, because both channels share
                    // one gain; inside the channel loop the ramp would run twice as fast. The
                    // first value is already one step along, 1 - 1 / 2205 at 44100 Hz.
                    const auto w = wetGain.getNextValue();
                    const auto d = dryGain.getNextValue();

                    for (int ch = 0; ch < 2; ++ch)
                    {
                        if (k >= rampLength)
                        {
                            // After the fade the input has to come through bit for bit, so no
                            // tolerance is allowed.
                            ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i)) << "sample " << k;
                            continue;
                        }

                        const auto expected = w * wet.getSample (ch, i) + d * input.getSample (ch, i);
                        ASSERT_NEAR (output.getSample (ch, i), expected, 2.0e-6f) << "sample " << k;
                    }
                }
            }

            // The convolvers were reset when the fade ended: silence in gives silence out while the
            // first cabinet fades back in, with no rest of the earlier noise.
            input.clear();
            cab->setSelectedIR (0, false);
            EXPECT_FALSE (cab->bypassParameter->get());

            for (int block = 0; block < numBlocks; ++block)
            {
                runBlock (output, wet);
                // Dry input and convolved signal are both silent here, so any non-zero sample
                // could only be left-over history.
                ASSERT_EQ (peak (output), 0.0f) << "block " << block;
            }

            // And the first cabinet is what comes back.
            ReferenceConvolution reference (cab->getImpulseResponse (0), rate, blockSize, 2);
            // 441 blocks at 44100 Hz. A reference made at this point starts empty, which fits a
            // convolver that has received only silence since its reset.
            const auto oneSecond = (int)rate / blockSize;
            for (int block = 0; block < oneSecond; ++block)
            {
                fillNoise (input, random);
                runBlock (output, wet);
                auto expected = reference.process (input);
                expected.applyGain (fiveDb * cab->getSampleRateCompensation());

                // Only the last block is compared, but all of them go through the reference to
                // keep its history in step.
                if (block == oneSecond - 1)
                {
                    EXPECT_LE (maxDifference (output, expected), 1.0e-5f * peak (expected));
                }
            }
        }
    }

    //==============================================================================
    TEST (CabProcessor, ChoosingAnEmptySlotOrAnUnknownValueKeepsTheCabinet)
    {
        struct Case
        {
            const char* name;
            std::function<void (CabProcessor&)> before;
            int value;
            bool selectLine;
        };

        // The cases are of two kinds. Choice 2 is a known value whose slot is empty for three
        // different reasons, and it writes the selection line. The values 7 and -1 belong to no
        // slot and write nothing beyond the entry line.
        const Case cases[] = {
            { "custom before any was stored", [] (CabProcessor&) {}, 2, true },
            { "custom stored with rate 0",
              [] (CabProcessor& cab) { cab.setExternalImpulseResponse (makeTwoTapResponse (2), 0.0); },
              2,
              true },
            { "custom stored, then forgotten",
              [] (CabProcessor& cab)
              {
                  cab.setExternalImpulseResponse (makeTwoTapResponse (2), 48000.0);
                  cab.clearExternalImpulseResponse();
              },
              2,
              true },
            { "value 7", [] (CabProcessor&) {}, 7, false },
            { "value -1", [] (CabProcessor&) {}, -1, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            auto cab = makeCab();
            prepare (*cab, 48000.0, 256);
            ReferenceConvolution reference (cab->getImpulseResponse (0), 48000.0, 256, 2);

            ScopedLogCapture log;
            c.before (*cab);
            // Drops what storing and forgetting wrote, so the exact line counts below concern
            // setSelectedIR alone.
            log.clear();

            // Start from "no cabinet" so that the switch visibly turns off.
            cab->bypassParameter->setValueNotifyingHost (1.0f);
            cab->setSelectedIR (c.value, false);

            const auto lines = log.lines();
            // Guards the access to the first line.
            ASSERT_GE (lines.size(), 1);
            EXPECT_EQ (lines[0], "entering setSelectedIR with value: " + juce::String (c.value));
            EXPECT_EQ (lines.contains (selectLine), c.selectLine);
            EXPECT_EQ (lines.size(), c.selectLine ? 2 : 1);
            EXPECT_FALSE (cab->bypassParameter->get());
            // The value asked for is reported back even though the first cabinet is still the one
            // heard, so getSelectedIR does not tell which response is in use.
            EXPECT_EQ (cab->getSelectedIR(), c.value);

            juce::Random random (2);
            juce::MidiBuffer midi;
            for (int block = 0; block < 20; ++block)
            {
                juce::AudioBuffer<float> input (2, 256);
                fillNoise (input, random);
                auto output = input;
                cab->processBlock (output, midi);
                auto expected = reference.process (input);
                expected.applyGain (fiveDb * cab->getSampleRateCompensation());

                // The fade back in from "no cabinet" mixes the input in; after it only the cabinet.
                if (block * 256 >= 2400)
                {
                    // At 48 kHz the fade lasts 0.05 x 48000 = 2400 samples. Block 9 starts at 2304
                    // and is left out, so the comparison covers blocks 10, starting at 2560, to
                    // 19.
                    ASSERT_LE (maxDifference (output, expected), 1.0e-5f * peak (expected)) << "block " << block;
                }
            }
        }
    }

    TEST (CabProcessor, StoringACustomResponseWritesItsLinesAndRateZeroKeepsThePreviousOne)
    {
        auto cab = makeCab();
        prepare (*cab, 48000.0, 256);

        ScopedLogCapture log;
        const auto twoTap = makeTwoTapResponse (2);
        cab->setExternalImpulseResponse (twoTap, 48000.0);

        auto lines = log.lines();
        ASSERT_EQ (lines.size(), 5);
        // The time differs on each run, so only its shape is checked: ISO date and time with
        // milliseconds and a zone.
        EXPECT_TRUE (std::regex_match (
            lines[0].toStdString(),
            std::regex (
                R"(entering setExternalImpulseResponse at \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d))")))
            << lines[0];
        EXPECT_EQ (lines[1], "irBuffer.getNumChannels() = 2");
        EXPECT_EQ (lines[2], "irBuffer.getNumSamples() = 2");
        // Only the start is compared, which leaves open how the number's decimals are printed.
        EXPECT_TRUE (lines[3].startsWith ("sampleRate = 48000")) << lines[3];
        EXPECT_EQ (lines[4], "====================================");

        // Storing does not select it.
        EXPECT_EQ (cab->getSelectedIR(), 0);

        log.clear();
        juce::AudioBuffer<float> other (1, 64);
        // A new AudioBuffer holds undefined samples, so it is cleared before the single tap is
        // set.
        other.clear();
        other.setSample (0, 10, 1.0f);
        // Differs from the first response in channels and length, so it would be noticed if it
        // replaced it.
        cab->setExternalImpulseResponse (other, 0.0);

        lines = log.lines();
        // One line more than before: the refusal is written after the rate and before the closing
        // line.
        ASSERT_EQ (lines.size(), 6);
        EXPECT_EQ (lines[1], "irBuffer.getNumChannels() = 1");
        EXPECT_EQ (lines[2], "irBuffer.getNumSamples() = 64");
        EXPECT_EQ (lines[4], initialiseLine);
        EXPECT_EQ (lines[5], "====================================");

        // The response stored before is the one choice 2 gives.
        cab->setSelectedIR (2, true);
        // Two samples, not 64, shows that the refused response left the earlier one in place.
        EXPECT_EQ (cab->getImpulseResponse (2).getNumSamples(), 2);

        // Made from the first response directly, so the sound is checked and not just the stored
        // length.
        ReferenceConvolution reference (ImpulseResponse (twoTap, 48000.0), 48000.0, 256, 2);
        juce::Random random (4);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> input (2, 256);
        fillNoise (input, random);
        auto output = input;
        cab->processBlock (output, midi);
        auto expected = reference.process (input);
        expected.applyGain (fiveDb * cab->getSampleRateCompensation());
        EXPECT_LE (maxDifference (output, expected), 1.0e-5f * peak (expected));
    }

    //==============================================================================
    TEST (CabProcessor, LoadNowTakesTheResponseAtOnceOtherwiseTheNextBlockAsksForIt)
    {
        auto cab = makeCab();
        // At 96 kHz the compensation is 1, so fiveDb is the whole gain in runBlock.
        prepare (*cab, 96000.0, 256);
        const auto twoTap = ImpulseResponse (makeTwoTapResponse (1), 96000.0);
        cab->setExternalImpulseResponse (twoTap.toAudioBuffer(), 96000.0);

        // Both references receive each block from the start, so whichever response is in use can
        // be recognised at any time.
        ReferenceConvolution custom (twoTap, 96000.0, 256, 2);
        ReferenceConvolution builtIn (cab->getImpulseResponse (0), 96000.0, 256, 2);
        juce::Random random (8);
        juce::MidiBuffer midi;

        /** Runs one block; says whether it matched the custom response, the built-in one or neither,
            leaving out the first two samples (a new engine starts without history). */
        const auto runBlock = [&]
        {
            juce::AudioBuffer<float> input (2, 256);
            fillNoise (input, random);
            auto output = input;
            cab->processBlock (output, midi);

            // Stays 0 when neither matches, as can happen while one response is crossfading into
            // the other.
            int result = 0;
            for (auto* reference : { &custom, &builtIn })
            {
                auto expected = reference->process (input);
                expected.applyGain (fiveDb);
                // These buffers are views on the same memory from sample 2 on, 256 - 2 = 254
                // samples long; nothing is copied.
                auto outputPart = juce::AudioBuffer<float> (output.getArrayOfWritePointers(), 2, 2, 254);
                auto expectedPart = juce::AudioBuffer<float> (expected.getArrayOfWritePointers(), 2, 2, 254);
                if (maxDifference (outputPart, expectedPart) <= 1.0e-5f * peak (expectedPart))
                    result = reference == &custom ? 2 : 1;
            }
            return result;
        };

        EXPECT_EQ (runBlock(), 1);

        cab->setSelectedIR (2, true);
        EXPECT_EQ (runBlock(), 2);

        // Asked for by the next block only, however long that takes to come.
        cab->setSelectedIR (0, false);
        // Gives a loader that started by itself enough time to finish, which the next check would
        // then notice.
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        // The block that makes the request is still processed with the old response.
        EXPECT_EQ (runBlock(), 2);

        // The framework's loader prepares it meanwhile and the convolution crossfades to it.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        int matched = 0;
        // The new engine starts without history, so it equals the reference only once input has
        // filled the response: up to 103 blocks, as 26176 / 256 is 102.25. Until then 0 or 2 is
        // normal. The deadline makes a loader that never delivers fail the test and not hang it.
        while (matched != 1 && std::chrono::steady_clock::now() < giveUp)
        {
            matched = runBlock();
            // Leaves the background loader time to work between blocks.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        EXPECT_EQ (matched, 1);
    }

    //==============================================================================
    TEST (CabProcessor, AnImpulseAt48kHzGivesAFiniteDecayingResponseThatFallsAbove6kHz)
    {
        constexpr double rate = 48000.0;
        constexpr int fftOrder = 14;
        // 16384 samples, which is 32 blocks of 512 with no rest and also the FFT size.
        constexpr int length = 1 << fftOrder;

        auto cab = makeCab();
        prepare (*cab, rate, 512);

        juce::AudioBuffer<float> response (2, length);
        response.clear();
        response.setSample (0, 0, 1.0f);
        response.setSample (1, 0, 1.0f);

        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += 512)
        {
            // A view into response, so each stretch of input is replaced by its output and the
            // whole impulse response builds up in place.
            juce::AudioBuffer<float> block (response.getArrayOfWritePointers(), 2, start, 512);
            cab->processBlock (block, midi);
        }

        ASSERT_TRUE (testing_support::isFinite (response));
        // Both channels received the same impulse, so they must agree exactly.
        EXPECT_EQ (maxDifference (juce::AudioBuffer<float> (response.getArrayOfWritePointers(), 1, length),
                                  juce::AudioBuffer<float> (response.getArrayOfWritePointers() + 1, 1, length)),
                   0.0f);

        const auto energy = [&] (int from, int to)
        {
            double sum = 0.0;
            for (int i = from; i < to; ++i)
                sum += (double)response.getSample (0, i) * response.getSample (0, i);
            return sum;
        };

        EXPECT_GT (energy (0, 2048), 0.0);
        // Squared samples are summed, so 1.0e-4 means the second half lies at least 40 dB below
        // the first 2048 samples, about 43 ms.
        EXPECT_LT (energy (length / 2, length), 1.0e-4 * energy (0, 2048));

        // The transform works in place and needs twice its size; the magnitudes end up at the
        // front.
        std::vector<float> spectrum ((size_t)length * 2, 0.0f);
        std::copy (response.getReadPointer (0), response.getReadPointer (0) + length, spectrum.begin());
        juce::dsp::FFT (fftOrder).performFrequencyOnlyForwardTransform (spectrum.data());

        // Gives the mean power per bin in dB, so bands of different widths can be compared. A
        // frequency maps to bin hz x 16384 / 48000: 1000 to 4000 Hz covers bins 341 to 1364. The
        // magnitudes are not normalised, so only differences between bands mean anything, and a
        // band must span at least one bin or the division is by zero.
        const auto bandDb = [&] (double lowHz, double highHz)
        {
            double sum = 0.0;
            int count = 0;
            for (int bin = (int)(lowHz * length / rate); bin < (int)(highHz * length / rate); ++bin, ++count)
                sum += (double)spectrum[(size_t)bin] * spectrum[(size_t)bin];
            return 10.0 * std::log10 (sum / count);
        };

        const auto mids = bandDb (1000.0, 4000.0);
        const auto highs = bandDb (8000.0, 12000.0);
        const auto top = bandDb (12000.0, 16000.0);
        EXPECT_LT (highs, mids - 20.0);
        // Together with the check before it, this puts the top band more than 30 dB below the
        // mids, so the fall has to continue and not level off.
        EXPECT_LT (top, highs - 10.0);
    }
} // namespace
