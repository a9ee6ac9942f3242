/*
 * Tests the command list that edits one frame of a harmonic table. The tests cover the menus it
 * builds, how each menu id is dispatched, the undo brackets it opens, and the transforms it can
 * repeat. Each test points the list at a fresh table and a selected frame. A recording owner
 * counts the beginEdit/endEdit calls and keeps a snapshot of the table at each begin, so the tests
 * can check that exactly one undo step surrounds each change. Expected results are rebuilt
 * independently, either from the lookup-table functions or from an import run on a copy of the
 * table. The frame clipboard is a shared singleton, so it is cleared around every test. The import
 * fixture adds a temporary WAV file and a UI environment whose file choosers the test answers by
 * hand.
 */
#include "dsp/LookupTables.h"
#include "editor/HarmonicCommands.h"
#include "engine/HarmonicTable.h"
#include "engine/HarmonicTableOperations.h"
#include "support/TempFolder.h"
#include "support/TestWavFile.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

/** Counts the bracket calls and keeps the table's flat form as it was at each beginEdit (what
    an undo step would restore). */
struct RecordingOwner : public HarmonicEditOwner
{
    // The snapshot is taken inside beginEdit, so it holds the table as it was before the command
    // touched it. That is the state an undo would have to restore.
    void beginEdit() override
    {
        ++begins;
        if (table != nullptr)
            atBegin.push_back (table->toFlat());
    }
    void endEdit() override { ++ends; }

    // Not owned here; the fixture's use() points it at the current table. While it is null, begins
    // still counts but atBegin stays empty.
    const HarmonicTable* table = nullptr;
    int begins = 0, ends = 0;
    // One flat copy per beginEdit that had a table, kept in call order.
    std::vector<std::vector<float>> atBegin;
};

// Copies count floats starting at values into a vector, so that rows can be compared whole with
// EXPECT_EQ. The pointer must hold at least count floats.
std::vector<float> row (const float* values, int count)
{
    return { values, values + count };
}

/** The runtime generator of a thread that has not drawn yet, scaled to 0..1. */
struct FreshGenerator
{
    float next()
    {
        // A linear congruential step. Unsigned arithmetic wraps modulo 2^32, so the state never
        // overflows into undefined behaviour.
        state = state * 214013u + 2531011u;
        // Keeps the 15 bits above bit 15 and divides by 32767, so both 0 and 1 can be drawn. From
        // state 1, the new state is 2745024, and 2745024 >> 16 = 41, giving 41 / 32767, about
        // 0.00125.
        return (float) ((state >> 16) & 0x7fffu) / 32767.0f;
    }
    // Every new generator starts from state 1, matching a thread that has not drawn yet.
    uint32_t state = 1;
};

/** Runs f on a new thread, whose generator starts from its first draw. */
void onFreshThread (const std::function<void()>& f)
{
    // Joining before returning guarantees the command has finished and made all its draws on that
    // thread. The test's own reference draws then line up with them one for one.
    std::thread thread (f);
    thread.join();
}

class HarmonicCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clipboard outlives each test. A frame copied earlier would otherwise make Paste
        // appear in menus and change what a paste writes.
        FrameClipboard::get().clear();
        // The default shape is 128 values over 16 frames, with frame 5 selected.
        use (128, 16, 5);
    }

    void TearDown() override { FrameClipboard::get().clear(); }

    /** A fresh zero table of that shape, frame selected; no frame is key. */
    void use (int values, int frames, int frame)
    {
        // A new table replaces the old one. The owner and the list are both repointed right away,
        // so that snapshots and commands act on the new table.
        table = std::make_unique<HarmonicTable> (values, frames);
        owner.table = table.get();
        list.setTarget (table.get(), frame);
        // The tests edit n entries per row. Index k is harmonic k + 1, so 128 values give
        // harmonics 1 to 127 at indices 0 to 126.
        n = values - 1;
        selected = frame;
    }

    // These pointers are fetched again on every call and follow `selected`. Any test that calls
    // setTarget must also update `selected` itself.
    float* mag() { return table->getMagnitudes (selected); }
    float* ph() { return table->getPhases (selected); }

    /** Magnitudes and phases of the selected frame from two functions of k. */
    void fill (const std::function<float (int)>& m, const std::function<float (int)>& p)
    {
        // Only the first n entries of each row are written; anything past them keeps its value.
        for (int k = 0; k < n; ++k)
        {
            mag()[k] = m (k);
            ph()[k] = p (k);
        }
    }

    // Magnitudes range over 0.05 to 0.95 and phases wrap within 0 to 1. Neighbouring values
    // differ, so smoothing and sharpening have something to change.
    void fillVaried()
    {
        fill ([] (int k) { return 0.5f + 0.45f * std::sin (0.37f * (float) k); },
              [] (int k) { return std::fmod (0.13f * (float) k, 1.0f); });
    }

    // Clears the counters and snapshots, so that the next assertions see only the bracket of the
    // command that follows.
    void resetCounts()
    {
        owner.begins = owner.ends = 0;
        owner.atBegin.clear();
    }

    // The owner must be declared before the list. Members are built in declaration order, and the
    // list is constructed with a reference to the owner.
    RecordingOwner owner;
    CommandList list { owner };
    std::unique_ptr<HarmonicTable> table;
    int n = 0;
    int selected = 0;
};

/** The smoothing transform as described: passes of the spectral smoother (or sharpener) on
    both rows, both limited to 0..1, both peak-normalised. */
void smoothRows (std::vector<float>& m, std::vector<float>& p, int passes, bool sharpen)
{
    // The row count is taken from m alone, so p must be the same length.
    const int count = (int) m.size();
    for (int i = 0; i < passes; ++i)
    {
        if (sharpen)
        {
            sharpenSpectrum (m.data(), count);
            sharpenSpectrum (p.data(), count);
        }
        else
        {
            smoothSpectrum (m.data(), count);
            smoothSpectrum (p.data(), count);
        }
    }
    // The rows are clamped before being normalised. Normalising first would let out-of-range
    // values set the peak.
    clampValues (m.data(), count, 0.0f, 1.0f);
    clampValues (p.data(), count, 0.0f, 1.0f);
    normalizePeak (m.data(), count);
    normalizePeak (p.data(), count);
}

/** A menu as lines: "id:text", "id:text*" when ticked, "-" for a separator, and a submenu
    as "text[id:text,...]". */
std::vector<std::string> describe (const juce::PopupMenu& menu)
{
    // Submenus recurse, with a comma after each entry. The Load submenu therefore reads
    // "Load[4:Saw,...,8:Flat,]", trailing comma included.
    std::vector<std::string> lines;
    for (const auto& item : TestUiEnvironment::itemsOf (menu))
    {
        if (item.isSeparator)
            lines.push_back ("-");
        else if (item.subMenu != nullptr)
        {
            std::string sub = item.text.toStdString() + "[";
            for (const auto& line : describe (*item.subMenu))
                sub += line + ",";
            lines.push_back (sub + "]");
        }
        else
            lines.push_back (std::to_string (item.itemID) + ":" + item.text.toStdString() + (item.isTicked ? "*" : ""));
    }
    return lines;
}

} // namespace

//==============================================================================
TEST_F (HarmonicCommands, EditMenusOfTheOscillatorAndTheFilterTables)
{
    // These are fragments shared by the expected menus. In this head, "Key Frame" is unticked.
    const std::vector<std::string> head { "1:Key Frame", "2:Copy" };
    const std::string load = "Load[4:Saw,5:Square,6:Triangle,7:Sine,8:Flat,]";
    const std::vector<std::string> shapes { "9:Smooth", "10:Sharpen", "11:Boost Lows", "12:Boost Highs" };
    const std::vector<std::string> rest { "14:Saturate", "15:Phasing", "16:Maximize", "-", "17:Shift Bin Up",
                                          "18:Shift Bin Down", "19:Shift Octave Up", "20:Shift Octave Down", "-",
                                          "21:Randomize Magnitude", "22:Randomize Phase", "23:Clear Magnitude",
                                          "24:Clear Phase", "-" };
    // Concatenates the fragments in order into a single expected list of lines.
    auto join = [] (std::initializer_list<std::vector<std::string>> parts)
    {
        std::vector<std::string> all;
        for (const auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());
        return all;
    };

    // Oscillator: 16 frames of 128 values; nothing copied yet, the frame is a key frame.
    auto oscillator = join ({ { "1:Key Frame*", "2:Copy", load, "-" }, shapes, { "13:Resonate" }, rest,
                              { "25:Import Single Frame...", "26:Import All Frames..." } });
    // With the third argument true, "Key Frame" comes back ticked. "Resonate" appears, the two
    // plain imports close the menu, and there is no Paste because the clipboard is empty.
    EXPECT_EQ (describe (CommandList::buildEditMenu (16, 128, true)), oscillator);

    // Harmonic filter: one frame of 8192 values, a frame copied: "Paste" shows, "Resonate" and
    // the all-frame imports do not, the smoothed imports come first.
    FrameClipboard::get().copyFrom (mag(), ph(), n);
    // With a frame in the clipboard, Paste follows Copy. Resonate is absent, and the five smoothed
    // single-frame imports come before the unsmoothed one.
    auto filter = join ({ head, { "3:Paste", load, "-" }, shapes, rest,
                          { "27:Import (128 samples smoothing)...", "29:Import (256 samples smoothing)...",
                            "31:Import (512 samples smoothing)...", "33:Import (1024 samples smoothing)...",
                            "35:Import (2048 samples smoothing)...", "25:Import (no smoothing)..." } });
    EXPECT_EQ (describe (CommandList::buildEditMenu (1, 8192, false)), filter);

    // Many frames of many values: both smoothed import families.
    const auto both = describe (CommandList::buildEditMenu (16, 8192, false));
    // Only the last twelve lines are checked: six single-frame imports, then six all-frame
    // imports. Ids pair up by smoothing size, odd for single frame and even for all frames, for
    // example 27 and 28 at 128 samples.
    const std::vector<std::string> tail (both.end() - 12, both.end());
    EXPECT_EQ (tail, (std::vector<std::string> { "27:Import (128 samples smoothing)...", "29:Import (256 samples smoothing)...",
                                                 "31:Import (512 samples smoothing)...", "33:Import (1024 samples smoothing)...",
                                                 "35:Import (2048 samples smoothing)...", "25:Import (no smoothing)...",
                                                 "28:Import All Frames (128 samples smoothing)...",
                                                 "30:Import All Frames (256 samples smoothing)...",
                                                 "32:Import All Frames (512 samples smoothing)...",
                                                 "34:Import All Frames (1024 samples smoothing)...",
                                                 "36:Import All Frames (2048 samples smoothing)...",
                                                 "26:Import All Frames (no smoothing)..." }));
}

TEST_F (HarmonicCommands, TheShownMenuRunsTheChosenItemAndIsSafeOnceTheListIsGone)
{
    // The environment records each menu instead of showing it, and answers it when the test asks.
    TestUiEnvironment ui;
    // The mouse position becomes the menu's target area, as the next assertion checks.
    ui.mouse = { 300.0f, 200.0f };
    list.showEditMenu (nullptr);
    ASSERT_EQ (ui.menus.size(), 1u);
    EXPECT_EQ (ui.menus.back().targetArea.getPosition(), juce::Point<int> (300, 200));
    // Frame 5 of a fresh table is not key, so the first item has no tick.
    EXPECT_EQ (describe (ui.menus.back().menu)[0], "1:Key Frame"); // the selected frame is not key

    // Answering the recorded menu runs the chosen command. Sine sets harmonic 1 to full level
    // inside one bracket.
    ui.answer (CommandList::loadSineId);
    EXPECT_FLOAT_EQ (mag()[0], 1.0f);
    EXPECT_EQ (owner.begins, 1);

    // A list without a table shows nothing; a menu answered after its list is gone does nothing.
    {
        RecordingOwner other;
        auto gone = std::make_unique<CommandList> (other);
        // Before the list has a target it shows no menu, so the count stays at 1.
        gone->showEditMenu (nullptr);
        EXPECT_EQ (ui.menus.size(), 1u);
        gone->setTarget (table.get(), 5);
        gone->showEditMenu (nullptr);
        ASSERT_EQ (ui.menus.size(), 2u);
        // The list is destroyed while its menu is still pending.
        gone.reset();
        // The late answer must find its list gone. The frame keeps harmonic 1 at 1 and the other
        // owner is never bracketed.
        ui.answer (CommandList::clearMagnitudeId);
        EXPECT_EQ (other.begins, 0);
        EXPECT_FLOAT_EQ (mag()[0], 1.0f);
    }
}

// In the cases below, each pair of opposite shifts (17/18, 19/20) maps to a single repeat index,
// because one transform is repeated in either direction.
TEST_F (HarmonicCommands, EveryIdIsOneBracketedStepAndOnlyTransformsStayRepeatable)
{
    // id -> the transform it leaves repeatable (-1: none).
    const std::vector<std::pair<int, int>> cases {
        { 1, -1 }, { 2, -1 }, { 3, -1 }, { 4, -1 }, { 5, -1 }, { 6, -1 }, { 7, -1 }, { 8, -1 },
        { 9, 0 }, { 10, 1 }, { 11, 2 }, { 12, 3 }, { 13, 4 }, { 14, 5 }, { 15, 6 }, { 16, -1 },
        { 17, 7 }, { 18, 7 }, { 19, 8 }, { 20, 8 }, { 21, 9 }, { 22, 10 }, { 23, -1 }, { 24, -1 },
        { 25, -1 }, { 26, -1 }, { 36, -1 },
    };
    // The clipboard is filled so that Paste (id 3) has something to write.
    FrameClipboard::get().copyFrom (mag(), ph(), n);
    // Import ids open a chooser that is never answered here, so they are expected to call neither
    // beginEdit nor endEdit.
    TestUiEnvironment ui; // the imports ask for a file and wait

    for (const auto& [id, repeatable] : cases)
    {
        SCOPED_TRACE (id);
        fillVaried();
        // Smoothing first leaves repeat index 0 in place. The check that follows shows whether the
        // id replaced it with its own index or with -1.
        list.handleMenuResult (CommandList::smoothId); // something repeatable before
        resetCounts();
        const auto before = table->toFlat();

        list.handleMenuResult (id);

        EXPECT_EQ (list.getLastCommand(), repeatable);
        // Ids from importSingleId upwards are the imports; the cases reach up to 36.
        const bool import = id >= CommandList::importSingleId;
        const bool copy = id == CommandList::copyId;
        // The expectation for Copy is no snapshot but one endEdit call. Every other non-import id
        // is expected to be bracketed exactly once.
        EXPECT_EQ (owner.begins, import || copy ? 0 : 1);
        EXPECT_EQ (owner.ends, import ? 0 : 1);
        if (owner.begins == 1)
        {
            // The snapshot taken at beginEdit must equal the table as it was just before the id
            // ran.
            EXPECT_EQ (owner.atBegin[0], before); // the undo step holds the table before the change
        }
    }

    // Dismissing the menu changes nothing, not even the repeat.
    list.handleMenuResult (CommandList::shiftBinDownId);
    resetCounts();
    // An id of 0 is a dismissed menu. It must leave the shift as the repeatable command and call
    // endEdit zero times.
    list.handleMenuResult (0);
    EXPECT_EQ (list.getLastCommand(), CommandList::shiftBinItem);
    EXPECT_EQ (owner.ends, 0);
}

TEST_F (HarmonicCommands, LoadingAShapeClearsTheFrameAndMakesItKey)
{
    struct Case { int id; std::function<float (int)> expected; };
    // The expected spectra, by index k = harmonic - 1. Saw is 1/h. Square is 1/h on odd harmonics
    // only. Triangle is 1/h² on odd harmonics. Sine has harmonic 1 alone. Flat is 1 everywhere. At
    // k = 2 (harmonic 3), square gives 1/3 and triangle gives 1/9.
    const Case cases[] {
        { CommandList::loadSawId, [] (int k) { return 1.0f / (float) (k + 1); } },
        { CommandList::loadSquareId, [] (int k) { return k % 2 == 0 ? 1.0f / (float) (k + 1) : 0.0f; } },
        { CommandList::loadTriangleId, [] (int k) { return k % 2 == 0 ? 1.0f / (float) ((k + 1) * (k + 1)) : 0.0f; } },
        { CommandList::loadSineId, [] (int k) { return k == 0 ? 1.0f : 0.0f; } },
        { CommandList::loadFlatId, [] (int) { return 1.0f; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        use (128, 16, 5);
        // The frame is filled with non-zero values first, so the checks prove that loading
        // overwrites every magnitude and resets every phase to 0.
        fill ([] (int) { return 0.6f; }, [] (int) { return 0.3f; });
        list.handleMenuResult (c.id);
        ASSERT_TRUE (table->isKeyFrame (5));
        for (int k = 0; k < n; ++k)
        {
            EXPECT_FLOAT_EQ (mag()[k], c.expected (k)) << k;
            EXPECT_EQ (ph()[k], 0.0f) << k;
        }
    }
}

TEST_F (HarmonicCommands, KeyFrameTogglesAndTransformsMakeTheFrameKey)
{
    // Each Key Frame command toggles the flag, so two in a row restore it.
    list.handleMenuResult (CommandList::keyFrameId);
    EXPECT_TRUE (table->isKeyFrame (5));
    list.handleMenuResult (CommandList::keyFrameId);
    EXPECT_FALSE (table->isKeyFrame (5));

    // A transform first makes the frame key and re-blends the others around it as it was; then
    // only the frame itself changes.
    table->setKeyFrame (0, true);
    // Frame 0 is key at 0.8, and interpolation blends the non-key frames from it.
    std::fill_n (table->getMagnitudes (0), n, 0.8f);
    table->interpolateFrames();
    // Frame 5 is changed directly without being made key; the transform is expected to make it key
    // with these values.
    std::fill_n (mag(), n, 0.2f);
    list.handleMenuResult (CommandList::boostHighsId);
    EXPECT_TRUE (table->isKeyFrame (5));
    for (int k = 0; k < n; ++k)
    {
        // Frame 3 lies between key 0 (0.8) and key 5 (0.2): 0.8 + (0.2 - 0.8) × 3/5 = 0.44. Frame
        // 10 lies past the last key and holds 0.2, the value before the boost.
        ASSERT_NEAR (table->getMagnitudes (3)[k], 0.8f + (0.2f - 0.8f) * 3.0f / 5.0f, 1e-6f) << k;
        ASSERT_EQ (table->getMagnitudes (10)[k], 0.2f) << k;
    }
    // After boosting, the frame is peak-normalised, so its largest magnitude is exactly 1.
    EXPECT_EQ (*std::max_element (mag(), mag() + n), 1.0f);
}

TEST_F (HarmonicCommands, ShiftBinRotatesBothRowsEitherWay)
{
    // The magnitude at each index equals its harmonic number, and the phase is that number / 1000,
    // so each value shows which harmonic it came from.
    auto harmonicNumber = [] (int k) { return (float) (k + 1); };
    auto phaseOf = [] (int k) { return (float) (k + 1) / 1000.0f; };

    fill (harmonicNumber, phaseOf);
    // Up rotates by one. Index 0 receives the last index's value (127), and each index k receives
    // the old value of index k - 1, which is k.
    list.handleMenuResult (CommandList::shiftBinUpId);
    EXPECT_EQ (mag()[0], 127.0f); // harmonic 1 takes the old harmonic 127
    EXPECT_EQ (ph()[0], 0.127f);
    for (int k = 1; k < n; ++k)
    {
        EXPECT_EQ (mag()[k], (float) k) << k;
        EXPECT_EQ (ph()[k], phaseOf (k - 1)) << k;
    }

    fill (harmonicNumber, phaseOf);
    // Down rotates the other way. Index k receives k + 2, and the last index receives 1.
    list.handleMenuResult (CommandList::shiftBinDownId);
    for (int k = 0; k < n - 1; ++k)
        EXPECT_EQ (mag()[k], (float) (k + 2)) << k;
    EXPECT_EQ (mag()[n - 1], 1.0f); // harmonic 127 takes the old harmonic 1
    EXPECT_EQ (ph()[n - 1], phaseOf (0));
}

TEST_F (HarmonicCommands, ShiftOctaveOnASaw)
{
    // Up: harmonic 2i takes harmonic i for i = 1 .. 62; harmonic 1 and every odd one end at 0.
    list.handleMenuResult (CommandList::loadSawId);
    // The rows are refilled after the load, because loading zeroes the phases. Each magnitude is
    // then 1/h and each phase h/1000.
    fill ([] (int k) { return 1.0f / (float) (k + 1); }, [] (int k) { return (float) (k + 1) / 1000.0f; });
    list.handleMenuResult (CommandList::shiftOctaveUpId);
    for (int h = 1; h <= n; ++h)
    {
        // Only even harmonics whose source h/2 is at most 62 get a value. Harmonic 124 takes 1/62
        // = 2/124, while harmonic 126 (source 63) ends at 0.
        const bool moved = h % 2 == 0 && h / 2 <= 62;
        EXPECT_FLOAT_EQ (mag()[h - 1], moved ? 2.0f / (float) h : 0.0f) << h;
        EXPECT_FLOAT_EQ (ph()[h - 1], moved ? (float) (h / 2) / 1000.0f : 0.0f) << h;
    }

    // Down: harmonic i takes harmonic 2i (i = 1 .. 62), the rest is 0.
    fill ([] (int k) { return 1.0f / (float) (k + 1); }, [] (int k) { return (float) (k + 1) / 1000.0f; });
    list.handleMenuResult (CommandList::shiftOctaveDownId);
    for (int h = 1; h <= n; ++h)
    {
        // Harmonic i takes harmonic 2i for i up to 62. Harmonic 62 takes 1/124 and phase 0.124;
        // everything above is 0.
        EXPECT_FLOAT_EQ (mag()[h - 1], h <= 62 ? 1.0f / (float) (2 * h) : 0.0f) << h;
        EXPECT_FLOAT_EQ (ph()[h - 1], h <= 62 ? (float) (2 * h) / 1000.0f : 0.0f) << h;
    }
}

TEST_F (HarmonicCommands, BoostLowsAndHighsOnAFlatFrame)
{
    // x = k / V; lows: c = logCurve (x)^2, highs: c = logCurve (sin (x pi / 2)); forwards lows
    // divide by 1 + 3c and highs multiply, backwards the opposite; then peak-normalised.
    auto lows = [] (int k) { const float l = kLogCurve ((float) k / 128.0f); return k == 0 ? 0.0f : l * l; };
    // 1.57079633 is π/2, so the sine argument runs from 0 towards 1.
    auto highs = [] (int k) { return k == 0 ? 0.0f : kLogCurve (std::sin ((float) k / 128.0f * 1.57079633f)); };
    struct Case { int id; std::function<float (int)> curve; bool forwardDivides; };
    const Case cases[] { { CommandList::boostLowsId, lows, true }, { CommandList::boostHighsId, highs, false } };

    // This rebuilds the boosted flat frame. Each gain is g = 1 + 3c, inverted when dividing, then
    // divided by the largest value. At k = 0, c = 0 gives g = 1, which is the peak in the dividing
    // case.
    auto expectBoosted = [this] (int frame, const std::function<float (int)>& curve, bool divides)
    {
        std::vector<float> expected ((size_t) n);
        float peak = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            const float g = 1.0f + 3.0f * curve (k);
            expected[(size_t) k] = divides ? 1.0f / g : g;
            peak = std::max (peak, expected[(size_t) k]);
        }
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR (table->getMagnitudes (frame)[k], expected[(size_t) k] / peak, 1e-5f) << k;
        // Boosting leaves phases alone, so they must still all be 0.5.
        EXPECT_EQ (row (table->getPhases (frame), n), std::vector<float> ((size_t) n, 0.5f));
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        use (128, 16, 5);
        fill ([] (int) { return 1.0f; }, [] (int) { return 0.5f; });
        list.handleMenuResult (c.id);
        expectBoosted (5, c.curve, c.forwardDivides);

        // Backwards (the left morph button) on another flat frame.
        list.setTarget (table.get(), 7);
        selected = 7;
        fill ([] (int) { return 1.0f; }, [] (int) { return 0.5f; });
        // The backward repeat applies the last transform in the opposite direction, so the
        // expected curve swaps dividing and multiplying.
        list.repeatBackward();
        expectBoosted (7, c.curve, ! c.forwardDivides);
    }
}

TEST_F (HarmonicCommands, RandomizeDrawsFromTheRuntimeGeneratorInOrder)
{
    fillVaried();
    const auto phasesBefore = row (ph(), n);
    // Running on a fresh thread starts the generator at its first draw, so the FreshGenerator
    // replay below sees the same sequence.
    onFreshThread ([this] { list.handleMenuResult (CommandList::randomizeMagnitudeId); });

    // g0 once, then f and e per harmonic: g = 1 - k / N (0.7 - 0.2 g0), mag = g^2 (0.2 if e > 0.7) f^2.
    FreshGenerator r;
    // There is one leading draw per command. Then each harmonic draws f and then e, in that order.
    // At k = 0, g is 1, so the magnitude is f², or 0.2 f² when e > 0.7.
    const float g0 = r.next();
    for (int k = 0; k < n; ++k)
    {
        const float f = r.next();
        const float e = r.next();
        const float g = 1.0f - (float) k / (float) n * (0.7f - 0.2f * g0);
        EXPECT_FLOAT_EQ (mag()[k], g * g * (e > 0.7f ? 0.2f : 1.0f) * f * f) << k;
    }
    EXPECT_EQ (row (ph(), n), phasesBefore);

    const auto magnitudesBefore = row (mag(), n);
    // Phase randomization has no leading draw: index k simply takes the (k + 1)-th draw.
    onFreshThread ([this] { list.handleMenuResult (CommandList::randomizePhaseId); });
    FreshGenerator p;
    for (int k = 0; k < n; ++k)
        EXPECT_FLOAT_EQ (ph()[k], p.next()) << k;
    EXPECT_EQ (row (mag(), n), magnitudesBefore);
}

TEST_F (HarmonicCommands, ClearAndMaximize)
{
    fillVaried();
    const auto phases = row (ph(), n);
    list.handleMenuResult (CommandList::clearMagnitudeId);
    EXPECT_EQ (row (mag(), n), std::vector<float> ((size_t) n, 0.0f));
    EXPECT_EQ (row (ph(), n), phases);

    // An all-zero frame stays zero (no division by a zero peak).
    list.handleMenuResult (CommandList::maximizeId);
    EXPECT_EQ (row (mag(), n), std::vector<float> ((size_t) n, 0.0f));

    // The peak is 0.25 at index 9, so the gain is 4. Index 9 becomes 1 and every 0.125 becomes
    // 0.5.
    fill ([] (int k) { return k == 9 ? 0.25f : 0.125f; }, [] (int) { return 0.5f; });
    list.handleMenuResult (CommandList::maximizeId);
    EXPECT_EQ (mag()[9], 1.0f);
    EXPECT_EQ (mag()[3], 0.5f);

    list.handleMenuResult (CommandList::clearPhaseId);
    EXPECT_EQ (row (ph(), n), std::vector<float> ((size_t) n, 0.0f));
    EXPECT_EQ (mag()[9], 1.0f);
}

TEST_F (HarmonicCommands, SmoothAndSharpenPassesGrowWithTheTable)
{
    // Smooth: V / 512 passes, sharpen: V / 4096, each at least 1.
    struct Case { int values, frames, id, passes; bool sharpen; };
    // Smooth uses values/512 passes and sharpen values/4096, each at least 1. For 128 values both
    // give 0 and become 1. For 8192 values they give 16 and 2.
    const Case cases[] { { 128, 16, CommandList::smoothId, 1, false }, { 128, 16, CommandList::sharpenId, 1, true },
                         { 8192, 1, CommandList::smoothId, 16, false }, { 8192, 1, CommandList::sharpenId, 2, true } };
    for (const auto& c : cases)
    {
        // The label combines the table size and the id so that each case is unique.
        SCOPED_TRACE (c.values * 100 + c.id);
        use (c.values, c.frames, 0);
        fillVaried();
        // The expected rows are computed from copies taken before the command runs, using the same
        // passes, clamp and normalisation.
        auto m = row (mag(), n), p = row (ph(), n);
        smoothRows (m, p, c.passes, c.sharpen);

        list.handleMenuResult (c.id);
        for (int k = 0; k < n; ++k)
        {
            ASSERT_FLOAT_EQ (mag()[k], m[(size_t) k]) << k;
            ASSERT_FLOAT_EQ (ph()[k], p[(size_t) k]) << k;
        }
    }
}

TEST_F (HarmonicCommands, PasteFromASmallTableIntoTheFilterKeepsTheOlderRest)
{
    // Something older in the clipboard: a whole 8192-value frame.
    use (8192, 1, 0);
    fill ([] (int) { return 0.25f; }, [] (int) { return 0.75f; });
    list.handleMenuResult (CommandList::copyId);

    use (128, 16, 5);
    fill ([] (int k) { return (float) k / 1000.0f; }, [] (int k) { return (float) k / 2000.0f; });
    // This copy covers only 127 harmonics. Copying does not make frame 5 key.
    list.handleMenuResult (CommandList::copyId);
    EXPECT_FALSE (table->isKeyFrame (5));
    list.setTarget (table.get(), 9);
    selected = 9;
    // Pasting into frame 9 makes that frame key and writes the copied row. Index 126 gets
    // 126/1000.
    list.handleMenuResult (CommandList::pasteId);
    EXPECT_TRUE (table->isKeyFrame (9));
    EXPECT_FLOAT_EQ (mag()[126], 0.126f);

    use (8192, 1, 0);
    // In the long frame, the first 127 entries come from the short copy. The rest keep the older
    // copy's 0.25 and 0.75, so the clipboard is expected to keep the tail that the short copy did
    // not cover.
    list.handleMenuResult (CommandList::pasteId);
    for (int k = 0; k < n; ++k)
    {
        ASSERT_FLOAT_EQ (mag()[k], k < 127 ? (float) k / 1000.0f : 0.25f) << k;
        ASSERT_FLOAT_EQ (ph()[k], k < 127 ? (float) k / 2000.0f : 0.75f) << k;
    }
}

TEST_F (HarmonicCommands, ResonateAndSaturateStayFiniteAndInRange)
{
    // The long table gets fewer runs, since each run touches 8192 values.
    for (const auto& [values, frames, runs] : { std::tuple { 128, 16, 400 }, std::tuple { 8192, 1, 40 } })
    {
        use (values, frames, 0);
        list.handleMenuResult (CommandList::loadSawId);
        list.handleMenuResult (CommandList::randomizePhaseId);
        for (int i = 0; i < runs; ++i)
        {
            // Every tenth run redraws the magnitudes, so the pairs also run on fresh spectra and
            // not only on an already settled one.
            if (i % 10 == 9)
                list.handleMenuResult (CommandList::randomizeMagnitudeId);
            // Resonate and saturate alternate, each followed by its backward repeat.
            list.handleMenuResult (i % 2 == 0 ? CommandList::resonateId : CommandList::saturateId);
            list.repeatBackward();
        }
        float peak = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            // Every value must stay within 0 to 1, and the final check requires a magnitude peak
            // of exactly 1.
            ASSERT_TRUE (mag()[k] >= 0.0f && mag()[k] <= 1.0f) << values << " " << k << " " << mag()[k];
            ASSERT_TRUE (ph()[k] >= 0.0f && ph()[k] <= 1.0f) << values << " " << k << " " << ph()[k];
            peak = std::max (peak, mag()[k]);
        }
        EXPECT_FLOAT_EQ (peak, 1.0f) << values;
    }
}

TEST_F (HarmonicCommands, MorphButtonsRepeatTheLastTransformEitherWay)
{
    // After "Sharpen" the right button sharpens again and the left one smooths; the repeats
    // work on the frame now selected without making it key.
    fillVaried();
    // Sharpen becomes the repeatable command. It was run on frame 5, and frame 7 is then selected.
    list.handleMenuResult (CommandList::sharpenId);
    table->setKeyFrame (0, true);
    list.setTarget (table.get(), 7);
    selected = 7;
    fillVaried();
    auto m = row (mag(), n), p = row (ph(), n);
    resetCounts();
    // A repeat is one bracket, and unlike a menu command it leaves frame 7 not key.
    list.repeatForward();
    EXPECT_EQ (owner.begins, 1);
    EXPECT_EQ (owner.ends, 1);
    EXPECT_FALSE (table->isKeyFrame (7));
    // For 128 values, one sharpen pass is expected, and the backward repeat is one smoothing pass.
    smoothRows (m, p, 1, true);
    EXPECT_EQ (row (mag(), n), m);
    EXPECT_EQ (row (ph(), n), p);

    list.repeatBackward();
    smoothRows (m, p, 1, false);
    EXPECT_EQ (row (mag(), n), m);
    EXPECT_EQ (row (ph(), n), p);

    // After "Shift Bin Down" the right button shifts up, the left one down.
    fill ([] (int k) { return (float) (k + 1); }, [] (int) { return 0.0f; });
    // Down gives [2, 3, …, 127, 1]. Forward shifts up back to [1, 2, …]. Forward again gives [127,
    // 1, …]. Two backward repeats return to [2, …].
    list.handleMenuResult (CommandList::shiftBinDownId);
    EXPECT_EQ (mag()[0], 2.0f);
    list.repeatForward();
    EXPECT_EQ (mag()[0], 1.0f);
    list.repeatForward();
    EXPECT_EQ (mag()[0], 127.0f);
    list.repeatBackward();
    list.repeatBackward();
    EXPECT_EQ (mag()[0], 2.0f);

    // "Copy" ends the repeat.
    list.handleMenuResult (CommandList::copyId);
    resetCounts();
    list.repeatForward();
    list.repeatBackward();
    EXPECT_EQ (owner.begins, 0);
    EXPECT_EQ (mag()[0], 2.0f);
}

//==============================================================================
class HarmonicImport : public HarmonicCommands
{
protected:
    void SetUp() override
    {
        HarmonicCommands::SetUp();
        // Four harmonics over 16 windows of 256 samples, louder towards the end.
        std::vector<float> samples (16 * 256);
        for (size_t i = 0; i < samples.size(); ++i)
        {
            // Each 256-sample window holds partials at 3, 7, 12 and 30 cycles. The amplitude grows
            // by 0.04 per window, from 0.2 in window 0 to 0.8 in window 15.
            const double t = (double) (i % 256) / 256.0, amp = 0.2 + 0.04 * (double) (i / 256);
            samples[i] = (float) (amp * (std::sin (2 * M_PI * 3 * t) + 0.5 * std::sin (2 * M_PI * 7 * t + 1.0)
                                         + 0.25 * std::sin (2 * M_PI * 12 * t) + 0.1 * std::cos (2 * M_PI * 30 * t)));
        }
        // Written as a mono WAV that the chooser answers can point at.
        writeMonoWav (folder / "tone.wav", samples);
    }

    void TearDown() override
    {
        // The modifier state is global, so an Alt held in one test is reset here and does not leak
        // into the next.
        juce::ModifierKeys::currentModifiers = {};
        HarmonicCommands::TearDown();
    }

    juce::File file (const char* name) const { return juce::File ((folder / name).string()); }

    // temp must be declared before folder, because folder is initialised from temp's path.
    test::TempFolder temp;
    std::filesystem::path folder = temp.path();
    // A member, so that every chooser opened during the test is recorded and can be answered.
    TestUiEnvironment ui;
};

TEST_F (HarmonicImport, EachItemImportsWithItsSmoothingAsOneStep)
{
    // id -> frame analysed into (-1: all), fft size, weighting by bin.
    struct Case { int values, frames, id, frame, fftSize; bool weight; const char* title; };
    // An fftSize of -1 pairs with the unsmoothed ids 25 and 26. The smoothed ids use the window
    // size their menu text names, for example 31 with 512.
    const Case cases[] {
        { 128, 16, 25, 5, -1, false, "Import Single Frame..." },
        { 128, 16, 26, -1, -1, false, "Import All Frames..." },
        { 8192, 1, 25, 0, -1, true, "Import Single Frame..." },
        { 8192, 1, 31, 0, 512, true, "Import Single Frame..." },
        { 8192, 1, 35, 0, 2048, true, "Import Single Frame..." },
        { 8192, 4, 28, -1, 128, false, "Import All Frames..." },
        { 8192, 4, 34, -1, 1024, false, "Import All Frames..." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.values) + " " + std::to_string (c.id));
        // All-frame imports still need a selected frame, so frame 2 is used for them.
        use (c.values, c.frames, c.frame < 0 ? 2 : c.frame);
        list.handleMenuResult (CommandList::loadSawId);
        resetCounts();
        // The expected table is the same import applied directly to a copy, starting from the same
        // saw-loaded state.
        HarmonicTable expected (*table);
        ASSERT_TRUE (importWaveIntoTable (folder / "tone.wav", expected, c.frame, c.fftSize, c.weight));

        list.handleMenuResult (c.id);
        ASSERT_FALSE (ui.choosers.empty());
        EXPECT_EQ (ui.choosers.back().request.title, c.title);
        EXPECT_EQ (ui.choosers.back().request.patterns, "*.wav");
        // Choosing the menu item only opens the chooser; no undo step is opened before a file is
        // given.
        EXPECT_EQ (owner.begins + owner.ends, 0); // nothing until a file is chosen

        ui.answerChooser (file ("tone.wav"));
        EXPECT_EQ (owner.begins, 1);
        EXPECT_EQ (owner.ends, 1);
        EXPECT_EQ (table->toFlat(), expected.toFlat());
    }
}

TEST_F (HarmonicImport, CancelOrABadFileChangesNothing)
{
    list.handleMenuResult (CommandList::loadSawId);
    const auto before = table->toFlat();
    resetCounts();

    list.handleMenuResult (CommandList::importSingleId);
    // An empty file is a cancel: no change, no bracket and no alert.
    ui.answerChooser (juce::File());
    EXPECT_EQ (table->toFlat(), before);
    EXPECT_EQ (owner.begins + owner.ends, 0);
    EXPECT_TRUE (ui.alerts.empty());

    file ("junk.wav").replaceWithText ("not a wave file at all");
    // A file that is not a WAV and a file that does not exist must each raise exactly one alert
    // naming the file, and leave the table untouched.
    for (const char* name : { "junk.wav", "missing.wav" })
    {
        SCOPED_TRACE (name);
        ui.alerts.clear();
        list.handleMenuResult (CommandList::importAllId);
        ui.answerChooser (file (name));
        EXPECT_EQ (table->toFlat(), before);
        EXPECT_EQ (owner.begins + owner.ends, 0);
        ASSERT_EQ (ui.alerts.size(), 1u);
        EXPECT_TRUE (ui.alerts[0].message.contains (name));
    }
}

TEST_F (HarmonicImport, TheFrameIsTheOneChosenForAndAltDropsThePhases)
{
    HarmonicTable expected (*table);
    // The reference import goes to frame 5, with no smoothing and no weighting.
    ASSERT_TRUE (importWaveIntoTable (folder / "tone.wav", expected, 5, -1, false));

    list.handleMenuResult (CommandList::importSingleId);
    // Selecting another frame while the chooser is open must not move the import; it still goes to
    // frame 5.
    list.setTarget (table.get(), 9); // another frame selected while the chooser is open
    // With Alt held when the file is chosen, magnitudes are imported and phases are set to 0.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    ui.answerChooser (file ("tone.wav"));

    EXPECT_EQ (row (table->getMagnitudes (5), n), row (expected.getMagnitudes (5), n));
    EXPECT_EQ (row (table->getPhases (5), n), std::vector<float> ((size_t) n, 0.0f));
    // This confirms the file really has non-zero phases, so that zero phases in the table show
    // they were dropped.
    bool anyPhase = false;
    for (int k = 0; k < n; ++k)
        anyPhase = anyPhase || expected.getPhases (5)[k] != 0.0f;
    EXPECT_TRUE (anyPhase); // the file has phases to drop

    // A chooser answered after its list is gone changes nothing.
    const auto before = table->toFlat();
    {
        RecordingOwner other;
        auto gone = std::make_unique<CommandList> (other);
        gone->setTarget (table.get(), 2);
        gone->handleMenuResult (CommandList::importSingleId);
        // The list is destroyed before its chooser is answered, so the answer must change nothing
        // and call neither owner.
        gone.reset();
        ui.answerChooser (file ("tone.wav"));
        EXPECT_EQ (other.begins, 0);
    }
    EXPECT_EQ (table->toFlat(), before);
}

TEST_F (HarmonicCommands, HugeValuesFromABlockStayFiniteThroughEveryCommand)
{
    // A block may hold any finite floats: 3e38 is near the largest.
    for (int id = CommandList::smoothId; id <= CommandList::clearPhaseId; ++id)
    {
        SCOPED_TRACE (id);
        // Every harmonic cycles through extreme finite values, including ±1e30 and 3e38. Phases
        // are offset by two places, so magnitude and phase differ at each index.
        const float values[] = { 3.0e38f, 1.0e30f, 0.0f, -1.0e30f, 0.5f };
        fill ([&values] (int k) { return values[k % 5]; }, [&values] (int k) { return values[(k + 2) % 5]; });
        list.handleMenuResult (id);
        // Each id is followed by its backward repeat, so both directions of every transform meet
        // the huge values.
        list.repeatBackward();
        for (int k = 0; k < n; ++k)
        {
            ASSERT_TRUE (std::isfinite (mag()[k])) << k;
            ASSERT_TRUE (std::isfinite (ph()[k])) << k;
        }
    }
}
