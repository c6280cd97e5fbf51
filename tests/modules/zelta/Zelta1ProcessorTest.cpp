// The Zelta1 module: its settings and how it guards them, its block road against the engine
// run by hand, its bypass and silence skipping, and a damaged model document.
#include "ZeltaTestHelpers.h"
#include "identifiers/Identifiers.h"
#include "resources/BinaryData.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using namespace zelta_testing;
    using testing_support::ScopedLogCapture;

    const auto inf = std::numeric_limits<double>::infinity();
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    float gainOf (double db)
    {
        return (float)std::pow (10.0, db / 20.0);
    }

    void expectGain (float actual, float expected)
    {
        EXPECT_TRUE (std::isfinite (actual));
        EXPECT_NEAR (actual, expected, 2.0e-6f * std::abs (expected));
    }

    //==============================================================================
    TEST (Zelta1Processor, ConstructionSetsTheThreeSettingsAndTheirGains)
    {
        Zelta1Processor zelta;

        EXPECT_EQ (zelta.getName(), "Zelta1");
        EXPECT_EQ (zelta.moduleState.getType().toString(), "Zelta1");
        EXPECT_EQ ((double)zelta.moduleState[hv::ids::zeltaDrive], 20.0);
        EXPECT_EQ ((double)zelta.moduleState[hv::ids::zeltaAmount], 0.4000000059604645);
        EXPECT_EQ ((double)zelta.moduleState[hv::ids::zeltaOutBoost], 3.0);

        EXPECT_TRUE (zelta.isModelLoaded());
        expectGain (zelta.getDriveGain(), 10.0f);
        expectGain (zelta.getOutGain(), gainOf (-17.0));
        EXPECT_EQ (zelta.getAmount(), 0.4f);
        EXPECT_TRUE (zelta.hasEditor());
    }

    TEST (Zelta1Processor, TheDefaultDocumentMovesTheDriveTo20Point7dB)
    {
        Zelta1Processor zelta;
        int size = 0;
        const auto* data = BinaryData::getNamedResource ("Zelta_Defaults_xml", size);
        ASSERT_NE (data, nullptr);

        zelta.setStateInformation (data, size);

        expectGain (zelta.getDriveGain(), 10.839269f);
        expectGain (zelta.getOutGain(), 0.1303167f);
        EXPECT_EQ (zelta.getAmount(), 0.4f);
    }

    /** Saved state is outside input: each setting is clamped, and anything that isn't a number
        (NaN and text that isn't all number included) takes the default. Starts from drive 20,
        boost 3, amount 0.4. */
    TEST (Zelta1Processor, SettingsBecomeGainsAndAbsurdValuesAreClampedOrDefaulted)
    {
        struct Case
        {
            const char* what;
            const juce::Identifier& key;
            juce::var value;
            float driveGain, outGain, amount;
        };

        const juce::var removed; // a void var removes the property

        const Case cases[] = {
            { "drive 12", hv::ids::zeltaDrive, 12.0, gainOf (12.0), gainOf (-9.0), 0.4f },
            { "drive as text", hv::ids::zeltaDrive, "20.7", 10.839269f, 0.1303167f, 0.4f },
            { "drive text with blanks", hv::ids::zeltaDrive, " 6.5 ", gainOf (6.5), gainOf (-3.5), 0.4f },
            { "drive with plus", hv::ids::zeltaDrive, "+6", gainOf (6.0), gainOf (-3.0), 0.4f },
            { "drive an int", hv::ids::zeltaDrive, 10, gainOf (10.0), gainOf (-7.0), 0.4f },
            { "drive at -100 dB", hv::ids::zeltaDrive, -100.0, 0.0f, 1000.0f, 0.4f },
            { "drive far below", hv::ids::zeltaDrive, -250.0, 0.0f, 1000.0f, 0.4f },
            { "drive +inf", hv::ids::zeltaDrive, inf, 1000.0f, gainOf (-57.0), 0.4f },
            { "drive -inf as text", hv::ids::zeltaDrive, "-inf", 0.0f, 1000.0f, 0.4f },
            { "drive 1e300", hv::ids::zeltaDrive, 1.0e300, 1000.0f, gainOf (-57.0), 0.4f },
            { "drive NaN", hv::ids::zeltaDrive, nan, 10.0f, gainOf (-17.0), 0.4f },
            { "drive nan as text", hv::ids::zeltaDrive, "nan", 10.0f, gainOf (-17.0), 0.4f },
            { "drive not a number", hv::ids::zeltaDrive, "loud", 10.0f, gainOf (-17.0), 0.4f },
            { "drive with a unit", hv::ids::zeltaDrive, "20.7dB", 10.0f, gainOf (-17.0), 0.4f },
            { "drive empty text", hv::ids::zeltaDrive, "", 10.0f, gainOf (-17.0), 0.4f },
            { "drive beyond double", hv::ids::zeltaDrive, "1e999", 10.0f, gainOf (-17.0), 0.4f },
            { "drive a bool", hv::ids::zeltaDrive, true, 10.0f, gainOf (-17.0), 0.4f },
            { "drive removed", hv::ids::zeltaDrive, removed, 10.0f, gainOf (-17.0), 0.4f },
            { "boost equal to drive", hv::ids::zeltaOutBoost, 20.0, 10.0f, 1.0f, 0.4f },
            { "boost 1e9", hv::ids::zeltaOutBoost, 1.0e9, 10.0f, 100.0f, 0.4f },
            { "boost -inf as text", hv::ids::zeltaOutBoost, "-inf", 10.0f, 0.0f, 0.4f },
            { "boost 100 dB under drive", hv::ids::zeltaOutBoost, -80.0, 10.0f, 0.0f, 0.4f },
            { "boost not a number", hv::ids::zeltaOutBoost, "x", 10.0f, gainOf (-17.0), 0.4f },
            { "amount 0", hv::ids::zeltaAmount, 0.0, 10.0f, gainOf (-17.0), 0.0f },
            { "amount 1", hv::ids::zeltaAmount, 1.0, 10.0f, gainOf (-17.0), 1.0f },
            { "amount as text", hv::ids::zeltaAmount, "0.25", 10.0f, gainOf (-17.0), 0.25f },
            { "amount 7", hv::ids::zeltaAmount, 7.0, 10.0f, gainOf (-17.0), 1.0f },
            { "amount -3", hv::ids::zeltaAmount, -3.0, 10.0f, gainOf (-17.0), 0.0f },
            { "amount -inf", hv::ids::zeltaAmount, -inf, 10.0f, gainOf (-17.0), 0.0f },
            { "amount NaN", hv::ids::zeltaAmount, nan, 10.0f, gainOf (-17.0), 0.4f },
            { "amount not a number", hv::ids::zeltaAmount, "half", 10.0f, gainOf (-17.0), 0.4f },
            { "amount removed", hv::ids::zeltaAmount, removed, 10.0f, gainOf (-17.0), 0.4f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            Zelta1Processor zelta;

            // Move the amount away first, so that a case falling back to its default shows.
            if (c.key == hv::ids::zeltaAmount)
                zelta.moduleState.setProperty (hv::ids::zeltaAmount, 0.9, nullptr);

            if (c.value.isVoid())
                zelta.moduleState.removeProperty (c.key, nullptr);
            else
                zelta.moduleState.setProperty (c.key, c.value, nullptr);

            if (c.driveGain == 0.0f)
                EXPECT_EQ (zelta.getDriveGain(), 0.0f);
            else
                expectGain (zelta.getDriveGain(), c.driveGain);

            if (c.outGain == 0.0f || c.outGain == 1.0f)
                EXPECT_EQ (zelta.getOutGain(), c.outGain);
            else
                expectGain (zelta.getOutGain(), c.outGain);

            EXPECT_FLOAT_EQ (zelta.getAmount(), c.amount);
        }
    }

    TEST (Zelta1Processor, ARestoredStateOfAbsurdValuesStillGivesFiniteOutput)
    {
        const char* state = "<?xml version=\"1.0\"?>"
                            "<Zelta1 zeltaDrive=\"1e999\" zeltaAmount=\"NaN\" zeltaOutBoost=\"-inf\"/>";
        const char* state2 = "<?xml version=\"1.0\"?>"
                             "<Zelta1 zeltaDrive=\"-1e30\" zeltaAmount=\"inf\" zeltaOutBoost=\"1e30\"/>";

        for (const char* text : { state, state2 })
        {
            SCOPED_TRACE (text);
            Zelta1Processor zelta;
            zelta.setStateInformation (text, (int)std::strlen (text));
            prepare (zelta, 48000.0, 256, 2);

            juce::AudioBuffer<float> buffer (2, 48000);
            juce::Random random (5);
            fillNoise (buffer, random, 1.0f);
            processInBlocks (zelta, buffer, 256);

            EXPECT_TRUE (testing_support::isFinite (buffer));
            EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 1.0e4f);
        }
    }

    TEST (Zelta1Processor, ChildTreesDoNotReachTheSettings)
    {
        Zelta1Processor zelta;
        juce::ValueTree child ("Child");
        zelta.moduleState.appendChild (child, nullptr);

        child.setProperty (hv::ids::zeltaDrive, -100.0, nullptr);
        child.setProperty (hv::ids::zeltaAmount, 1.0, nullptr);

        expectGain (zelta.getDriveGain(), 10.0f);
        EXPECT_EQ (zelta.getAmount(), 0.4f);
    }

    //==============================================================================
    /** The block road: drive, the engine per channel, output gain. Compared with an engine run by
        hand on the driven input, so each case checks drive, amount and output gain together. */
    TEST (Zelta1Processor, TheBlockIsDrivenRunThroughTheEngineAndBroughtBack)
    {
        struct Case
        {
            double amount, drive, boost;
        };

        constexpr double rate = 48000.0;
        constexpr int blockSize = 128;
        constexpr int length = 4800;

        for (const auto& c : { Case { 0.0, 20.7, 3.0 },
                               Case { 1.0, 20.7, 3.0 },
                               Case { 0.4, 20.0, 20.0 },
                               Case { 0.4, 12.0, 12.0 },
                               Case { 0.7, 6.0, -2.0 } })
        {
            SCOPED_TRACE (testing::Message()
                          << "amount " << c.amount << ", drive " << c.drive << ", boost " << c.boost);

            Zelta1Processor zelta;
            zelta.moduleState.setProperty (hv::ids::zeltaAmount, c.amount, nullptr);
            zelta.moduleState.setProperty (hv::ids::zeltaDrive, c.drive, nullptr);
            zelta.moduleState.setProperty (hv::ids::zeltaOutBoost, c.boost, nullptr);
            prepare (zelta, rate, blockSize, 2);

            const auto driveGain = zelta.getDriveGain();
            const auto outGain = zelta.getOutGain();
            expectGain (driveGain, gainOf (c.drive));
            if (c.boost == c.drive)
                EXPECT_EQ (outGain, 1.0f);
            else
                expectGain (outGain, gainOf (c.boost - c.drive));

            juce::AudioBuffer<float> input (2, length);
            juce::Random random (9);
            fillNoise (input, random, 0.3f);
            for (int i = 0; i < length; ++i)
                input.addSample (0, i, 0.8f * (float)std::sin (0.07 * i));

            auto output = input;
            processInBlocks (zelta, output, blockSize);

            for (int ch = 0; ch < 2; ++ch)
            {
                Zelta1DSP reference;
                reference.prepare (rate);
                reference.setAmount ((float)c.amount);

                std::vector<float> expected (input.getReadPointer (ch), input.getReadPointer (ch) + length);
                for (auto& x : expected)
                    x *= driveGain;
                reference.process (expected.data(), length);
                if (outGain != 1.0f)
                    for (auto& x : expected)
                        x *= outGain;

                float worst = 0.0f;
                for (int i = 0; i < length; ++i)
                {
                    worst = std::max (worst, std::abs (output.getSample (ch, i) - expected[(std::size_t)i]));

                    // Amount 0: the driven input times the output gain, the network unheard.
                    if (c.amount == 0.0)
                    {
                        ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i) * driveGain * outGain);
                    }
                }
                EXPECT_EQ (worst, 0.0f) << "channel " << ch;
            }
        }
    }

    TEST (Zelta1Processor, AOneChannelBufferRunsOnlyTheLeftEngineAndFurtherChannelsOnlyTakeTheGains)
    {
        for (const auto numChannels : { 1, 2, 3 })
        {
            SCOPED_TRACE (numChannels);
            Zelta1Processor zelta;
            prepare (zelta, 48000.0, 64, numChannels);

            juce::AudioBuffer<float> buffer (numChannels, 64);
            juce::Random random (2);
            fillNoise (buffer, random, 0.5f);
            const auto input = buffer;

            juce::MidiBuffer midi;
            zelta.processBlock (buffer, midi);

            EXPECT_NE (zelta.getEngine (0).getState(), 0.0f);
            EXPECT_EQ (zelta.getEngine (1).getState() != 0.0f, numChannels >= 2);

            if (numChannels == 3)
            {
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ (buffer.getSample (2, i),
                               input.getSample (2, i) * zelta.getDriveGain() * zelta.getOutGain());
            }
        }
    }

    //==============================================================================
    TEST (Zelta1Processor, WhileTheInputIsSilentBlocksPassUnchanged)
    {
        Zelta1Processor zelta;
        std::atomic<bool> silent { true };
        zelta.silenceFlag = &silent;
        prepare (zelta, 48000.0, 128, 2);

        juce::AudioBuffer<float> buffer (2, 1280);
        juce::Random random (4);
        fillNoise (buffer, random, 1.0e-8f);
        const auto input = buffer;

        processInBlocks (zelta, buffer, 128);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
        EXPECT_EQ (zelta.getEngine (0).getState(), 0.0f);
    }

    TEST (Zelta1Processor, FollowsTheCabinetsBypassFadingOutToThePlainInputAndResetting)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 128;

        Zelta1Processor zelta;
        auto cabBypass =
            std::make_shared<juce::AudioParameterBool> (juce::ParameterID { "bypass", 0 }, "Bypass", false);
        zelta.linkedBypassParameter = cabBypass;
        prepare (zelta, rate, blockSize, 2);

        juce::Random random (8);
        juce::AudioBuffer<float> buffer (2, 4800);
        fillNoise (buffer, random, 0.5f);
        processInBlocks (zelta, buffer, blockSize);
        ASSERT_NE (zelta.getEngine (0).getState(), 0.0f);

        cabBypass->setValueNotifyingHost (1.0f);

        // The 0.05 s fade (2400 samples), then plain input; the first skipped block resets.
        juce::AudioBuffer<float> fade (2, 2432);
        fillNoise (fade, random, 0.5f);
        processInBlocks (zelta, fade, blockSize);
        EXPECT_TRUE (zelta.bypassParameter->get());

        juce::AudioBuffer<float> after (2, 1280);
        fillNoise (after, random, 0.5f);
        const auto input = after;
        processInBlocks (zelta, after, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < after.getNumSamples(); ++i)
                ASSERT_EQ (after.getSample (ch, i), input.getSample (ch, i));
        EXPECT_EQ (zelta.getEngine (0).getState(), 0.0f);
        EXPECT_EQ (zelta.getEngine (1).getState(), 0.0f);
    }

    //==============================================================================
    /** A model document that can't be read used to throw out of the module's constructor, and so
        out of the host's plug-in creation. Now construction succeeds, says so in one line, and the
        stage passes its input unchanged: no drive, no output gain. */
    TEST (Zelta1Processor, ADamagedModelDocumentLeavesAPassThroughStageAndOneLogLine)
    {
        for (const auto& c : damagedModelDocuments())
        {
            SCOPED_TRACE (c.what);
            const auto text = c.make();

            ScopedLogCapture log;
            std::unique_ptr<Zelta1Processor> zelta;
            ASSERT_NO_THROW (zelta = std::make_unique<Zelta1Processor> (text.data(), text.size()));

            EXPECT_FALSE (zelta->isModelLoaded());
            const auto lines = log.lines();
            ASSERT_EQ (lines.size(), 1);
            EXPECT_TRUE (
                lines[0].startsWith ("Zelta1: the cabinet model could not be read, the stage passes its input: "))
                << lines[0];
            EXPECT_TRUE (lines[0].contains (c.problemMentions)) << lines[0];

            prepare (*zelta, 48000.0, 128, 2);
            juce::AudioBuffer<float> buffer (2, 1024);
            juce::Random random (6);
            fillNoise (buffer, random, 0.5f);
            const auto input = buffer;
            processInBlocks (*zelta, buffer, 128);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
        }
    }

    TEST (Zelta1Processor, TheGoodDocumentGivenAsTextLoadsWithoutALogLine)
    {
        ScopedLogCapture log;
        Zelta1Processor zelta (modelText().data(), modelText().size());
        EXPECT_TRUE (zelta.isModelLoaded());
        EXPECT_EQ (log.lines().size(), 0);
    }

    TEST (Zelta1Processor, DestructionWritesItsLineAndClearsWeakReferences)
    {
        ScopedLogCapture log;
        auto zelta = std::make_unique<Zelta1Processor>();
        juce::WeakReference<Zelta1Processor> weak (zelta.get());
        ASSERT_EQ (weak.get(), zelta.get());

        zelta.reset();

        EXPECT_EQ (weak.get(), nullptr);
        EXPECT_EQ (log.count ("Zelta1Processor::~Zelta1Processor()"), 1);
    }
} // namespace
