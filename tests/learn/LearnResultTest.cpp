// The learned result: when it may be used, and its "Learned" child in the state tree.
#include "learn/LearnResult.h"
#include "processor/VireluneProcessor.h"
#include "support/LearnedResults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using virelune::learn::Check;
using virelune::learn::Result;
using virelune::learn::isUsable;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// One change made to a usable result, and the verdict expected afterwards; `what` names the case
// when it fails.
struct UsableCase
{
    const char* what;
    std::function<void (Result&)> change;
    bool usable;
};

// Every case starts from the same usable result and alters at most one thing, so a wrong verdict
// points at one field. The first case alters nothing and proves the starting point itself.
TEST (LearnResult, UsableOnlyWhenFinishedFiniteAndInRange)
{
    // The upper limits belong to the ranges: sHarm 100, sSib 12, sDyn 6 and sBreath 0.06 pass, and
    // a little more fails. Minus zero passes because it compares equal to 0. The narrowed sBreath
    // passes because floats near 0.06 lie about 3.7e-9 apart, so an excess of 1e-11 vanishes and
    // the value is the same float as 0.06f. The cases on checks[3] and checks[5] need a starting
    // result with at least six checks.
    const UsableCase cases[] = {
        { "as handed over", [] (Result&) {}, true },
        { "a refusal", [] (Result& r) { r.ok = false; }, false },
        { "no checks", [] (Result& r) { r.checks.clear(); }, true },
        { "voiced NaN", [] (Result& r) { r.voiced = nan; }, false },
        { "total infinite", [] (Result& r) { r.total = inf; }, false },
        { "jitter NaN", [] (Result& r) { r.jitter = nan; }, false },
        { "shimmer -inf", [] (Result& r) { r.shimmer = -inf; }, false },
        { "hnr NaN", [] (Result& r) { r.hnr = nan; }, false },
        { "pitchLo NaN", [] (Result& r) { r.pitchLo = nan; }, false },
        { "pitchHi infinite", [] (Result& r) { r.pitchHi = inf; }, false },
        { "vibrato NaN", [] (Result& r) { r.vibrato = nan; }, false },
        { "sibEx NaN", [] (Result& r) { r.sibEx = nan; }, false },
        { "sibSec NaN", [] (Result& r) { r.sibSec = nan; }, false },
        { "dynSd NaN", [] (Result& r) { r.dynSd = nan; }, false },
        { "lufs -inf", [] (Result& r) { r.lufs = -inf; }, false },
        { "a check value NaN", [] (Result& r) { r.checks[3].value = nan; }, false },
        { "a check limit infinite", [] (Result& r) { r.checks[5].limit = inf; }, false },
        { "sHarm -0", [] (Result& r) { r.sHarm = -0.0f; }, true },
        { "sHarm 100", [] (Result& r) { r.sHarm = 100.0f; }, true },
        { "sHarm above 100", [] (Result& r) { r.sHarm = 100.1f; }, false },
        { "sHarm negative", [] (Result& r) { r.sHarm = -0.1f; }, false },
        { "sHarm NaN", [] (Result& r) { r.sHarm = (float) nan; }, false },
        { "sSib 12", [] (Result& r) { r.sSib = 12.0f; }, true },
        { "sSib above 12", [] (Result& r) { r.sSib = 12.1f; }, false },
        { "sDyn 6", [] (Result& r) { r.sDyn = 6.0f; }, true },
        { "sDyn above 6", [] (Result& r) { r.sDyn = 6.01f; }, false },
        { "sDyn -0", [] (Result& r) { r.sDyn = -0.0f; }, true },
        { "sPitch 100", [] (Result& r) { r.sPitch = 100.0f; }, true },
        { "sPitch infinite", [] (Result& r) { r.sPitch = (float) inf; }, false },
        { "sBreath 0.06", [] (Result& r) { r.sBreath = 0.06f; }, true },
        { "sBreath 0.06 in double, narrowed", [] (Result& r) { r.sBreath = (float) 0.06000000001; }, true },
        { "sBreath 0.07", [] (Result& r) { r.sBreath = 0.07f; }, false },
        { "sBreath 0", [] (Result& r) { r.sBreath = 0.0f; }, true },
        { "sBreath negative", [] (Result& r) { r.sBreath = -0.001f; }, false },
    };

    for (const auto& c : cases)
    {
        // Built anew for each case, so that no change carries over into the next.
        auto result = testlearn::usableResult();
        c.change (result);
        EXPECT_EQ (isUsable (result), c.usable) << c.what;
    }
}

// GoogleTest builds the fixture afresh for each test, so each has its own processor, used here for
// its conversions between a result and a tree.
class LearnedChild : public ::testing::Test
{
protected:
    // The child as a stored state hands it back: every value as text.
    juce::ValueTree asStored (const juce::ValueTree& tree)
    {
        // XML attributes carry no type, so numbers and flags return as strings and treeToResult
        // has to parse them.
        return juce::ValueTree::fromXml (tree.toXmlString());
    }

    VireluneProcessor processor;
};

// Fixes the layout of the stored child, both the names and their order. The result's own ok flag
// is not among the 18 properties; reading a child back sets it to true.
TEST_F (LearnedChild, WritesPropertiesAndChecksInOrder)
{
    auto result = testlearn::usableResult();
    const auto tree = processor.resultToTree (result);

    ASSERT_TRUE (tree.hasType ("Learned"));
    const char* const order[] = { "message", "jitter", "shimmer", "hnr", "vibrato", "pitchLo", "pitchHi",
                                  "sibEx", "sibSec", "dynSd", "lufs", "voiced", "total",
                                  "sHarm", "sSib", "sDyn", "sPitch", "sBreath" };
    // Asserted rather than expected, so that the loop below never asks for a property that is not
    // there.
    ASSERT_EQ (tree.getNumProperties(), 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), order[i]);

    ASSERT_EQ (tree.getNumChildren(), 6);
    // The fourth check is one that failed, so the test also sees a false ok being written.
    const auto check = tree.getChild (3);
    ASSERT_TRUE (check.hasType ("Check"));
    ASSERT_EQ (check.getNumProperties(), 5);
    const char* const checkOrder[] = { "name", "value", "limit", "ok", "unit" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (check.getPropertyName (i).toString(), checkOrder[i]);
    EXPECT_EQ (check["name"].toString(), "PITCH SPREAD");
    EXPECT_FALSE ((bool) check["ok"]);
}

// Sends a result through the tree and its XML text and back, then compares field by field.
TEST_F (LearnedChild, RoundTripKeepsEveryValue)
{
    auto original = testlearn::usableResult();
    original.checks[2].isMax = false; // not stored: every stored check is an upper bound

    const auto back = processor.treeToResult (asStored (processor.resultToTree (original)));
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->ok);
    EXPECT_EQ (back->message, original.message);
    // The comparison is exact, with no tolerance, so the stored text has to carry enough digits to
    // give back the same double.
    for (auto field : { &Result::voiced, &Result::total, &Result::jitter, &Result::shimmer, &Result::hnr,
                        &Result::pitchLo, &Result::pitchHi, &Result::vibrato, &Result::sibEx, &Result::sibSec,
                        &Result::dynSd, &Result::lufs })
        EXPECT_EQ ((*back).*field, original.*field);
    // The float settings need a loop of their own, since a braced list in a range-for must hold
    // pointers of one type.
    for (auto field : { &Result::sHarm, &Result::sSib, &Result::sDyn, &Result::sPitch, &Result::sBreath })
        EXPECT_EQ ((*back).*field, original.*field);

    // The sizes must match before the loop uses one index for both lists.
    ASSERT_EQ (back->checks.size(), original.checks.size());
    for (std::size_t i = 0; i < original.checks.size(); ++i)
    {
        const auto& a = original.checks[i];
        const auto& b = back->checks[i];
        EXPECT_EQ (b.name, a.name);
        EXPECT_EQ (b.value, a.value);
        EXPECT_EQ (b.limit, a.limit);
        EXPECT_EQ (b.ok, a.ok);
        EXPECT_EQ (b.unit, a.unit);
        EXPECT_TRUE (b.isMax);
    }
    EXPECT_TRUE (isUsable (*back));
}

// An invalid tree gives no result at all, whereas a "Learned" child without properties gives a
// result made of defaults. A bare "Check" still counts as a check, but as one that did not pass.
TEST_F (LearnedChild, MissingValuesTakeTheirReadingDefaults)
{
    EXPECT_EQ (processor.treeToResult (juce::ValueTree()), nullptr);

    juce::ValueTree tree ("Learned");
    tree.appendChild (juce::ValueTree ("Check"), nullptr);
    const auto r = processor.treeToResult (tree);
    ASSERT_NE (r, nullptr);
    EXPECT_TRUE (r->ok);
    EXPECT_EQ (r->message, "");
    EXPECT_EQ (r->jitter, 0.0);
    EXPECT_EQ (r->total, 0.0);
    EXPECT_EQ (r->lufs, -70.0);
    EXPECT_EQ (r->sHarm, 25.0f);
    EXPECT_EQ (r->sSib, 3.0f); // not the record's 0
    EXPECT_EQ (r->sDyn, 1.5f);
    EXPECT_EQ (r->sPitch, 20.0f);
    EXPECT_EQ (r->sBreath, 0.03f);
    ASSERT_EQ (r->checks.size(), 1u);
    EXPECT_EQ (r->checks[0].name, "");
    EXPECT_EQ (r->checks[0].value, 0.0);
    EXPECT_EQ (r->checks[0].limit, 0.0);
    EXPECT_FALSE (r->checks[0].ok);
    EXPECT_EQ (r->checks[0].unit, "");
    // The defaults lie within the ranges, for instance 25 of 100 for sHarm and 0.03 of 0.06 for
    // sBreath, so a child lacking values remains usable. A value that is present but empty is
    // treated differently: it makes the result unusable.
    EXPECT_TRUE (isUsable (*r));
}

// A "Note" sits between the fourth and fifth checks. Were it read as a check, there would be
// eight, and C4 would no longer be at index 4.
TEST_F (LearnedChild, ReadsOnlyCheckChildren)
{
    juce::ValueTree tree ("Learned");
    for (int i = 0; i < 7; ++i)
    {
        juce::ValueTree check ("Check");
        check.setProperty ("name", "C" + juce::String (i), nullptr);
        // Alternates, so C0 passes and C1 does not; after asStored the flag has to be read from
        // text.
        check.setProperty ("ok", i % 2 == 0, nullptr);
        tree.appendChild (check, nullptr);
        if (i == 3)
            tree.appendChild (juce::ValueTree ("Note"), nullptr);
    }

    const auto r = processor.treeToResult (asStored (tree));
    ASSERT_EQ (r->checks.size(), 7u);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (r->checks[(std::size_t) i].name, "C" + std::to_string (i));
        EXPECT_EQ (r->checks[(std::size_t) i].ok, i % 2 == 0);
        EXPECT_TRUE (r->checks[(std::size_t) i].isMax);
    }
}

// A text put in place of one stored property, and whether the result may still be used.
struct StoredText
{
    const char* property;
    const char* text;
    bool usable;
};

// Stored values are text from outside: what is not a finite number, or is out of
// range, leaves a result that is never used.
TEST_F (LearnedChild, StoredTextThatIsNoNumberMakesTheResultUnusable)
{
    // Spaces around a number and a single leading plus are accepted. The whole text has to be a
    // number: 12 would be in range for sHarm, yet "12abc" is refused rather than cut to 12.
    // "1e400" is too large for a double; "1e39" fits a double but not a float, whose largest value
    // is about 3.4e38.
    const StoredText cases[] = {
        { "sBreath", "0.06", true },   { "sBreath", "0.07", false },  { "sBreath", "nan", false },
        { "sBreath", "inf", false },   { "sBreath", "1e400", false }, { "sBreath", " 0.05 ", true },
        { "sHarm", "abc", false },     { "sHarm", "", false },        { "sHarm", "12abc", false },
        { "sHarm", "-0", true },       { "sHarm", "1e39", false },    { "jitter", "nan", false },
        { "lufs", "-inf", false },     { "total", "0x10", false },    { "sDyn", "+2.5", true },
        { "sDyn", "+-2.5", false },
    };

    for (const auto& c : cases)
    {
        // This tree skips asStored, so the replaced property is text while the others keep their
        // numeric types; treeToResult has to take both.
        auto tree = processor.resultToTree (testlearn::usableResult());
        tree.setProperty (c.property, c.text, nullptr);
        const auto r = processor.treeToResult (tree);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (isUsable (*r), c.usable) << c.property << " = \"" << c.text << "\"";
    }

    // The same rule reaches into the checks: one limit that is no number spoils the whole result.
    auto tree = processor.resultToTree (testlearn::usableResult());
    tree.getChild (0).setProperty ("limit", "nan", nullptr);
    EXPECT_FALSE (isUsable (*processor.treeToResult (tree)));
}

// Oversized input is cut, not refused: 100000 characters of message become 256, 5000 checks become
// 32, and each name of 5000 characters becomes 256. The letters are ASCII, so bytes and characters
// agree in these sizes.
TEST_F (LearnedChild, ReadingIsBounded)
{
    juce::ValueTree tree ("Learned");
    tree.setProperty ("message", juce::String::repeatedString ("A", 100000), nullptr);
    for (int i = 0; i < 5000; ++i)
    {
        juce::ValueTree check ("Check");
        check.setProperty ("name", juce::String::repeatedString ("N", 5000), nullptr);
        tree.appendChild (check, nullptr);
    }

    const auto r = processor.treeToResult (tree);
    EXPECT_EQ (r->message.size(), 256u);
    EXPECT_EQ (r->checks.size(), 32u);
    EXPECT_EQ (r->checks[0].name.size(), 256u);
}
} // namespace
