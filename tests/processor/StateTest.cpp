// The plug-in state: the blob a host stores, what a restore takes from it, the learned
// result inside it, and state calls on a host thread while the editor edits the tree.
#include "learn/LearnFixture.h"
#include "plugin_support/ParameterAccess.h"
#include "processor/ParameterIds.h"
#include "processor/VireluneProcessor.h"
#include "support/LearnedResults.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace ids = virelune::ids;
using testplugin::defaultOf;
using testplugin::setValue;
using testplugin::valueOf;

// Goes through the call a host uses, so the tests see the bytes a host would store.
juce::MemoryBlock save (VireluneProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

void restore (VireluneProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

// The text sits between 8 bytes of header and one closing zero, hence the 9. A blob of 109 bytes
// gives 100 characters from offset 8; one of 9 bytes or fewer gives an empty string.
std::string xmlText (const juce::MemoryBlock& blob)
{
    return blob.getSize() > 9 ? std::string (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9) : "";
}

// Cuts out the text as xmlText does but has no check of the size, so it needs a blob longer than 9
// bytes. The result is null when the text does not parse.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& blob)
{
    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9));
}

// Lets JUCE write the frame, so an edited tree reaches the restore as a well-formed blob. For
// broken frames there is rawBlob.
juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

// A blob around any text, with any length field.
juce::MemoryBlock rawBlob (const std::string& text, std::uint32_t length, std::uint32_t magic = 0x21324356u)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    // writeInt puts the low byte first, so the default magic 0x21324356 is stored as 56 43 32 21.
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    out.write (text.data(), text.size());
    // The closing zero is not part of the length field.
    out.writeByte (0);
    // The stream may keep the block larger than what was written. Flushing trims it before the
    // block is returned, so its size is 8 + text + 1.
    out.flush();
    return blob;
}

// The honest form: the length field matches the text, so only the text itself can be the reason
// for a refusal.
juce::MemoryBlock rawBlob (const std::string& text)
{
    return rawBlob (text, (std::uint32_t) text.size());
}

// Returns the first match, or null when the ID is not there. The element still belongs to root.
juce::XmlElement* paramElement (juce::XmlElement& root, const char* id)
{
    for (auto* child : root.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return child;
    return nullptr;
}

// Every one of the 39 parameters away from its default.
const std::pair<const char*, float> nonDefaults[] = {
    { ids::voices, 0 },      { ids::timing, 30 },      { ids::pitch, 12.5f },    { ids::formant, 40 },
    { ids::scoop, 10 },      { ids::dynamics, 3 },     { ids::tone, 20 },        { ids::looseness, 60 },
    { ids::take, 7 },        { ids::width, 55 },       { ids::stereo, 1 },       { ids::original, -6 },
    { ids::doubles, -12 },   { ids::harmonics, 70 },   { ids::input, 6 },        { ids::output, -3 },
    { ids::mix, 80 },        { ids::eqlow, 1000 },     { ids::eqhigh, 12000 },   { ids::eqgain, 4 },
    { ids::lowcut, 100 },    { ids::highcut, 8000 },   { ids::res, 2 },          { ids::drive, 30 },
    { ids::drivetype, 2 },   { ids::lead, 0 },         { ids::bypass, 1 },       { ids::mic1, 3 },
    { ids::mic2, 4 },        { ids::micdistance, 30 }, { ids::micdrive, 50 },    { ids::sourcemic, 2 },
    { ids::sib, 6 },         { ids::panlaw, 2 },       { ids::pairmode, 1 },     { ids::pos1, 20 },
    { ids::pos2, 80 },       { ids::monocheck, 1 },    { ids::learnsec, 3 },
};

// A processor as a user leaves it: every parameter moved, a preset, a screen tab,
// COMPACT on and a learned result.
class StoredSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto& [id, v] : nonDefaults)
            setValue (source, id, v);
        source.setStateProperty ("preset", 3);
        source.setStateProperty ("gfxTab", 2);
        source.setStateProperty ("compact", true);
        source.storeLearned (testlearn::usableResult());
        // Saved last, so that the blob holds the parameters, the three properties and the learned
        // result set above.
        stored = save (source);
    }

    VireluneProcessor source;
    juce::MemoryBlock stored;
};

TEST_F (StoredSession, BlobHasTheFrameworkForm)
{
    const auto* bytes = static_cast<const unsigned char*> (stored.getData());
    ASSERT_GT (stored.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length is put together byte by byte, low byte first, so the check does not depend on the
    // byte order of the machine.
    const auto length = (std::uint32_t) bytes[4] | ((std::uint32_t) bytes[5] << 8) | ((std::uint32_t) bytes[6] << 16) | ((std::uint32_t) bytes[7] << 24);
    EXPECT_EQ (length, stored.getSize() - 9);
    EXPECT_EQ (bytes[stored.getSize() - 1], 0);

    const auto text = xmlText (stored);
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    // The XML is written on one line, without breaks between its elements.
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    // The properties keep the order in which SetUp set them, and the bool is written as 1.
    EXPECT_NE (text.find ("<VIRELUNE preset=\"3\" gfxTab=\"2\" compact=\"1\">"), std::string::npos);

    // Saving into a block that held something else leaves exactly the blob.
    juce::MemoryBlock reused (100000, true);
    // The old block is far larger than the blob. Equality covers the size too, so leftover bytes
    // at the end would fail.
    source.getStateInformation (reused);
    EXPECT_EQ (reused, stored);
}

TEST_F (StoredSession, RoundTripGivesBackTheSameSession)
{
    VireluneProcessor restored;
    restore (restored, stored);

    // Comparing the saved texts covers the whole tree at once; the checks after it show that the
    // values in use follow the tree as well.
    EXPECT_EQ (xmlText (save (restored)), xmlText (stored));
    for (const auto& [id, v] : nonDefaults)
        EXPECT_EQ (valueOf (restored, id), valueOf (source, id)) << id;
    EXPECT_EQ (restored.presetIndex(), 3);
    EXPECT_EQ ((int) restored.stateProperty ("gfxTab"), 2);
    EXPECT_TRUE ((bool) restored.stateProperty ("compact"));

    const auto expected = testlearn::usableResult();
    ASSERT_NE (restored.learnedResult, nullptr);
    EXPECT_EQ (restored.learnedResult->message, expected.message);
    EXPECT_EQ (restored.learnedResult->sHarm, expected.sHarm);
    EXPECT_EQ (restored.learnedResult->checks.size(), expected.checks.size());
    // The breath value is kept a second time, in an atomic beside the result, and a restore has to
    // set both.
    EXPECT_EQ (restored.learnedBreath.load(), expected.sBreath);
    EXPECT_EQ (restored.failedResult, nullptr);

    // Restoring does not load the preset: the parameters keep their stored values.
    EXPECT_EQ (valueOf (restored, ids::timing), 30.0f);
}

TEST_F (StoredSession, RootNameIsTakenInAnyCaseAndSavedInCapitals)
{
    auto xml = xmlOf (stored);
    // Only the name of the root changes, so a refusal here could come from nothing but its case.
    xml->setTagName ("virelune");

    VireluneProcessor restored;
    restore (restored, blobOf (*xml));
    EXPECT_EQ (valueOf (restored, ids::timing), 30.0f);
    EXPECT_EQ (restored.presetIndex(), 3);
    EXPECT_EQ (xmlText (save (restored)), xmlText (stored));
}

TEST_F (StoredSession, LengthFieldBeyondTheDataIsCutToTheData)
{
    const auto text = xmlText (stored);
    // The first length is one too many and takes in the closing zero, the second runs far past the
    // end, and the third is the largest positive signed value. The text is complete in each case,
    // so it must load.
    for (const auto length : { (std::uint32_t) text.size() + 1, (std::uint32_t) text.size() + 5000, 0x7fffffffu })
    {
        VireluneProcessor restored;
        restore (restored, rawBlob (text, length));
        EXPECT_EQ (valueOf (restored, ids::timing), 30.0f) << length;
    }
}

// Each level that is opened is closed again, so the text is well-formed and its depth is the only
// reason to refuse it.
std::string deepNesting (int levels)
{
    std::string text = "<VIRELUNE>";
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text + "</VIRELUNE>";
}

TEST_F (StoredSession, MalformedBlobsChangeNothing)
{
    const auto good = xmlText (stored);
    std::vector<std::pair<std::string, juce::MemoryBlock>> bad;

    // A header takes 8 bytes. This one is a byte short, and the next case is a header with nothing
    // after it.
    bad.push_back ({ "7 bytes", juce::MemoryBlock ("VC2!\x05\0\0", 7) });
    bad.push_back ({ "8 bytes", juce::MemoryBlock (stored.getData(), 8) });
    // The magic is off by one in its lowest byte; text and length are right.
    bad.push_back ({ "wrong magic", rawBlob (good, (std::uint32_t) good.size(), 0x21324357u) });
    bad.push_back ({ "length 0", rawBlob (good, 0) });
    // As a signed number this length is -1 and the next one is the smallest int. Neither may pass
    // as a length that is merely too long and gets cut to the data.
    bad.push_back ({ "length 0xFFFFFFFF", rawBlob (good, 0xffffffffu) });
    bad.push_back ({ "length 0x80000000", rawBlob (good, 0x80000000u) });
    std::mt19937 random (12345);
    std::string noise (4096, '\0');
    for (auto& c : noise)
        c = (char) (random() & 0xff);
    bad.push_back ({ "random bytes", juce::MemoryBlock (noise.data(), noise.size()) });
    bad.push_back ({ "random text in a frame", rawBlob (noise) });
    // From here on most of the texts carry a timing of 50. If one of them were taken, even in
    // part, the check for 30 below would show it.
    bad.push_back ({ "root OTHER", rawBlob ("<OTHER><PARAM id=\"timing\" value=\"50\"/></OTHER>") });
    bad.push_back ({ "truncated XML", rawBlob (good.substr (0, good.size() / 2)) });
    // 20 characters less cut off the closing root tag, although the bytes are still there behind
    // the given length.
    bad.push_back ({ "length cutting the XML", rawBlob (good, (std::uint32_t) good.size() - 20) });
    bad.push_back ({ "text content", rawBlob ("<VIRELUNE>hello<PARAM id=\"timing\" value=\"50\"/></VIRELUNE>") });
    // A comment is legal XML, yet a saved state does not contain one, and the blob is refused as a
    // whole.
    bad.push_back ({ "comment", rawBlob ("<VIRELUNE><!-- x --><PARAM id=\"timing\" value=\"50\"/></VIRELUNE>") });
    bad.push_back ({ "unknown entity", rawBlob ("<VIRELUNE preset=\"&foo;\"><PARAM id=\"timing\" value=\"50\"/></VIRELUNE>") });
    // The entity is defined by itself, so expanding it would never come to an end.
    bad.push_back ({ "entity expansion",
                     rawBlob ("<?xml version=\"1.0\"?><!DOCTYPE VIRELUNE [<!ENTITY a \"&a;&a;\">]>"
                              "<VIRELUNE preset=\"&a;\"><PARAM id=\"timing\" value=\"50\"/></VIRELUNE>") });
    bad.push_back ({ "deep nesting", rawBlob (deepNesting (200000)) });
    // The byte c3 opens a sequence of two bytes, but 28 can't continue one. In the next case f0
    // opens a sequence of four and nothing but the closing zero follows.
    bad.push_back ({ "invalid UTF-8", rawBlob ("<VIRELUNE preset=\"\xc3\x28\"><PARAM id=\"timing\" value=\"50\"/></VIRELUNE>") });
    bad.push_back ({ "UTF-8 cut at the end", rawBlob ("<VIRELUNE><PARAM id=\"timing\" value=\"50\"/></VIRELUNE>\xf0") });
    bad.push_back ({ "unclosed quote", rawBlob ("<VIRELUNE preset=\"1><PARAM id=\"timing\" value=\"50\"/></VIRELUNE>") });
    bad.push_back ({ "mismatched close", rawBlob ("<VIRELUNE><PARAM id=\"timing\" value=\"50\"></PARA></VIRELUNE>") });

    // Each blob meets a processor that already holds the stored session, so a partial restore
    // shows as a change of its text.
    for (const auto& [what, blob] : bad)
    {
        VireluneProcessor processor;
        restore (processor, stored);
        const auto before = xmlText (save (processor));
        {
            // The failed result is put in by hand, under the lock that guards it, to show below
            // that a refused blob clears it too.
            const juce::ScopedLock guard (processor.resultLock);
            processor.failedResult = std::make_shared<virelune::learn::Result>();
        }

        restore (processor, blob);
        EXPECT_EQ (xmlText (save (processor)), before) << what;
        EXPECT_EQ (valueOf (processor, ids::timing), 30.0f) << what;
        EXPECT_NE (processor.learnedResult, nullptr) << what;
        EXPECT_EQ (processor.failedResult, nullptr) << what;
        // 0.045 is the breath of the usable result, so the learned values are still the stored
        // ones.
        EXPECT_EQ (processor.learnedBreath.load(), 0.045f) << what;
    }

    VireluneProcessor processor;
    restore (processor, stored);
    // A null pointer must be caught before the size of 100 is believed.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (valueOf (processor, ids::timing), 30.0f);
}

TEST_F (StoredSession, MissingParametersKeepTheirCurrentValues)
{
    const char* const laterIds[] = { ids::mic1, ids::mic2, ids::micdistance, ids::sourcemic,
                                     ids::panlaw, ids::pairmode, ids::monocheck, ids::learnsec };
    auto xml = xmlOf (stored);
    for (const char* id : laterIds)
        xml->removeChildElement (paramElement (*xml, id), true);
    // 39 parameters less the 8 removed, plus the learned child, make 32.
    ASSERT_EQ (xml->getNumChildElements(), 39 - 8 + 1);

    VireluneProcessor restored;
    // Most of these differ from the stored session, such as mic1 with 1 here and 3 there, so a
    // value coming from the blob would be noticed.
    const std::pair<const char*, float> current[] = {
        { ids::mic1, 1 }, { ids::mic2, 2 }, { ids::micdistance, 40 }, { ids::sourcemic, 1 },
        { ids::panlaw, 1 }, { ids::pairmode, 1 }, { ids::monocheck, 1 }, { ids::learnsec, 0 },
    };
    for (const auto& [id, v] : current)
        setValue (restored, id, v);

    restore (restored, blobOf (*xml));
    for (const auto& [id, v] : current)
        EXPECT_EQ (valueOf (restored, id), v) << id;
    EXPECT_EQ (valueOf (restored, ids::timing), 30.0f);
    EXPECT_EQ (valueOf (restored, ids::voices), 0.0f);
    // The next save is complete again: 39 parameters and the learned child, 40 in all.
    EXPECT_EQ (xmlOf (save (restored))->getNumChildElements(), 39 + 1);
}

struct StoredValue
{
    const char* text; // nullptr: no "value" at all
    float expected;   // NaN: the default
};

TEST_F (StoredSession, ParameterValueThatIsNoFiniteNumberGivesTheDefault)
{
    // NaN serves as the mark for "default", as no parameter may ever hold it. It is tested with
    // isnan because it does not equal itself.
    constexpr float byDefault = std::numeric_limits<float>::quiet_NaN();
    // A finite number outside the range is brought to its end, 1e30 to 80 and -5 to 0, and spaces
    // around a number are allowed. 1e999 is too large for a finite value and gives the default,
    // while 0e99999999999 is simply 0.
    const StoredValue cases[] = {
        { "nan", byDefault },   { "inf", byDefault },  { "-inf", byDefault }, { "abc", byDefault },
        { "", byDefault },      { "12abc", byDefault }, { "1e999", byDefault }, { "0e99999999999", 0.0f },
        { nullptr, byDefault }, { "1e30", 80.0f },     { "-5", 0.0f },        { " 42.5 ", 42.5f },
    };

    for (const auto& c : cases)
    {
        auto xml = xmlOf (stored);
        auto* timing = paramElement (*xml, ids::timing);
        if (c.text == nullptr)
            timing->removeAttribute ("value");
        else
            timing->setAttribute ("value", c.text);

        VireluneProcessor restored;
        // 60 is neither the stored 30 nor an expected value, so a parameter the restore left
        // untouched would be found out.
        setValue (restored, ids::timing, 60.0f);
        restore (restored, blobOf (*xml));

        const float expected = std::isnan (c.expected) ? defaultOf (restored, ids::timing) : c.expected;
        EXPECT_EQ (valueOf (restored, ids::timing), expected) << (c.text ? c.text : "(missing)");
        EXPECT_EQ (valueOf (restored, ids::pitch), 12.5f) << "the others come back";

        // The bad text must not live on in the tree: the next save has to write the number now in
        // use.
        const auto saved = xmlOf (save (restored));
        EXPECT_EQ ((float) paramElement (*saved, ids::timing)->getDoubleAttribute ("value"), expected);
    }
}

TEST_F (StoredSession, OnlyParametersAndOneLearnedChildComeOver)
{
    auto xml = xmlOf (stored);
    // addChildElement takes ownership, so the raw pointers here are not deleted by the test.
    auto* duplicate = new juce::XmlElement ("PARAM");
    duplicate->setAttribute ("id", ids::timing);
    duplicate->setAttribute ("value", 70.0);
    xml->addChildElement (duplicate);
    auto* foreign = new juce::XmlElement ("Foreign");
    foreign->setAttribute ("id", ids::pitch);
    foreign->setAttribute ("value", 90.0);
    xml->addChildElement (foreign);
    // A full copy of the first learned child, usable in itself. Only its message differs, which
    // tells the two apart after the restore.
    auto second = std::make_unique<juce::XmlElement> (*xml->getChildByName ("Learned"));
    second->setAttribute ("message", "SECOND");
    xml->addChildElement (second.release());

    VireluneProcessor restored;
    restore (restored, blobOf (*xml));
    EXPECT_EQ (valueOf (restored, ids::timing), 30.0f); // the first "PARAM" of an ID counts
    EXPECT_EQ (valueOf (restored, ids::pitch), 12.5f);  // no other child binds to a parameter
    ASSERT_NE (restored.learnedResult, nullptr);
    EXPECT_EQ (restored.learnedResult->message, testlearn::usableResult().message);
    // The saved text is the original one, so the extra children are dropped from the tree and not
    // just passed over.
    EXPECT_EQ (xmlText (save (restored)), xmlText (stored));
}

struct StoredProperty
{
    const char* name;
    const char* text;
    juce::var expected; // void: dropped, so its reader takes the default
};

TEST_F (StoredSession, PropertiesComeBackInTheTypesTheirReadersExpect)
{
    // Three things can happen to a known property: it is converted (2.7 becomes 2), limited
    // (-2147483648 becomes -1000000) or dropped when it can't be read. An unknown one stays the
    // text it was.
    const StoredProperty cases[] = {
        { "preset", "9", 9 },           { "preset", "-2147483648", -1000000 }, { "preset", "nan", {} },
        { "gfxTab", "2.7", 2 },         { "gfxTab", "x", {} },                 { "compact", "true", true },
        { "compact", "0", false },      { "tweakOpen", "maybe", {} },          { "snapScale", "1.25", 1.25 },
        { "snapScale", "inf", {} },     { "snapCompact", "1", true },          { "unknown", "kept", "kept" },
    };

    for (const auto& c : cases)
    {
        auto xml = xmlOf (stored);
        xml->setAttribute (c.name, c.text);
        VireluneProcessor restored;
        restore (restored, blobOf (*xml));

        const auto v = restored.stateProperty (c.name);
        if (c.expected.isVoid())
            EXPECT_TRUE (v.isVoid()) << c.name << " " << c.text;
        else
            EXPECT_TRUE (v.equalsWithSameType (c.expected)) << c.name << " " << c.text << " gave " << v.toString();
    }

    auto xml = xmlOf (stored);
    xml->setAttribute ("preset", "9");
    VireluneProcessor restored;
    restore (restored, blobOf (*xml));
    // The property keeps its 9, but the program number told to the host is held to 5.
    EXPECT_EQ (restored.getCurrentProgram(), 5);
}

struct StoredLearned
{
    const char* what;
    const char* property;
    const char* text; // nullptr: the property is missing
    bool kept;
};

TEST_F (StoredSession, LearnedChildIsKeptOnlyWhenUsable)
{
    // The breath limit is reached between 0.06, which is kept, and 0.07. A missing sSib is
    // allowed, whereas a value that is there and can't be read, as in hnr, costs the whole result.
    const StoredLearned cases[] = {
        { "breath 0.07", "sBreath", "0.07", false }, { "breath nan", "sBreath", "nan", false },
        { "breath 0.06", "sBreath", "0.06", true },  { "no sSib", "sSib", nullptr, true },
        { "hnr no number", "hnr", "loud", false },   { "sHarm 101", "sHarm", "101", false },
    };

    for (const auto& c : cases)
    {
        auto xml = xmlOf (stored);
        auto* learned = xml->getChildByName ("Learned");
        if (c.text == nullptr)
            learned->removeAttribute (c.property);
        else
            learned->setAttribute (c.property, c.text);

        VireluneProcessor restored;
        // 0.05 is neither the stored 0.045 nor the fallback of 0.03, so the check below proves
        // that the restore wrote the value.
        restored.learnedBreath.store (0.05f);
        restore (restored, blobOf (*xml));

        const auto saved = xmlOf (save (restored));
        EXPECT_EQ (saved->getChildByName ("Learned") != nullptr, c.kept) << c.what;
        EXPECT_EQ (restored.learnedResult != nullptr, c.kept) << c.what;
        EXPECT_EQ (restored.learnedBreath.load(), c.kept ? restored.learnedResult->sBreath : 0.03f) << c.what;
        EXPECT_EQ (valueOf (restored, ids::timing), 30.0f) << c.what << ": the parameters still come back";
    }

    auto xml = xmlOf (stored);
    xml->getChildByName ("Learned")->removeAttribute ("sSib");
    VireluneProcessor restored;
    restore (restored, blobOf (*xml));
    ASSERT_NE (restored.learnedResult, nullptr);
    // The missing property is filled with 3, and the rest of the result is used as stored.
    EXPECT_EQ (restored.learnedResult->sSib, 3.0f);
    EXPECT_EQ (restored.learnedBreath.load(), 0.045f);
}

TEST_F (StoredSession, UnusableLearnedChildInTheCurrentTreeIsDroppedByAnyRestore)
{
    VireluneProcessor processor;
    // Puts a result into the current tree that a restore would not accept from a blob.
    auto unusable = testlearn::usableResult();
    unusable.sBreath = 0.07f;
    processor.storeLearned (unusable);
    processor.learnedBreath.store (0.07f);

    // Four bytes are too short for a header, so nothing comes from this blob. The call still
    // checks the learned child already in the tree, removes it and sets the breath back to 0.03.
    processor.setStateInformation ("VC2!", 4);
    EXPECT_FALSE (processor.apvts.state.getChildWithName ("Learned").isValid());
    EXPECT_EQ (processor.learnedResult, nullptr);
    EXPECT_EQ (processor.learnedBreath.load(), 0.03f);
}

TEST_F (StoredSession, StoredLearnedReadingIsBounded)
{
    auto xml = xmlOf (stored);
    auto* learned = xml->getChildByName ("Learned");
    learned->setAttribute ("message", juce::String::repeatedString ("M", 20000));
    // The first check is copied 3000 times, each copy a new element that the tree then owns.
    for (int i = 0; i < 3000; ++i)
        learned->addChildElement (new juce::XmlElement (*learned->getChildElement (0)));

    VireluneProcessor restored;
    restore (restored, blobOf (*xml));
    ASSERT_NE (restored.learnedResult, nullptr);
    // 32 checks and 256 characters are the most that is taken over. The result is cut and not
    // refused, and the last line shows that the tree is cut with it.
    EXPECT_EQ (restored.learnedResult->checks.size(), 32u);
    EXPECT_EQ (restored.learnedResult->message.size(), 256u);
    EXPECT_EQ (xmlOf (save (restored))->getChildByName ("Learned")->getNumChildElements(), 32);
}

// The host saves and restores on its own thread while the message thread replaces
// the learned result and writes the screen tab between its messages: every saved
// state is whole.
TEST (StateThreads, SaveAndRestoreNeverSeeAHalfEditedTree)
{
    VireluneProcessor processor;
    auto first = testlearn::usableResult();
    // Both results are usable and differ in their message, so each exchange really changes the
    // tree.
    auto second = first;
    second.message = "ALL CHECKS PASSED";
    processor.storeLearned (first);
    processor.setStateProperty ("gfxTab", 0);
    const auto stored = save (processor);

    // Written by the host thread alone and read only after the join, so a plain int will do.
    int broken = 0;
    testwait::Worker host ([&]
    {
        for (int i = 0; i < 600; ++i)
        {
            // Every third pass restores first, 200 times in all. The stored state has a learned
            // child and a gfxTab of its own, so a whole state has both, whichever side wrote last.
            if (i % 3 == 2)
                restore (processor, stored);
            const auto xml = xmlOf (save (processor));
            int learned = 0;
            if (xml != nullptr)
                for (auto* child : xml->getChildWithTagNameIterator ("Learned"))
                    learned += child != nullptr ? 1 : 0;
            // A state is broken if it does not parse, has no learned child or two of them, or
            // lacks the tab, as could happen if it were saved in the middle of an exchange.
            if (xml == nullptr || learned != 1 || ! xml->hasAttribute ("gfxTab"))
                ++broken;
        }
    });

    int edits = 0;
    const bool saved = testwait::until ("the host to save and restore", [&] { return host.finished(); }, [&]
    {
        // The store starts with the first result, so the first edit, number 0, puts in the second.
        processor.storeLearned ((edits & 1) != 0 ? first : second);
        processor.setStateProperty ("gfxTab", edits % 4);
        ++edits;
        testlearn::pumpFor (1);
    });
    ASSERT_TRUE (saved);
    ASSERT_TRUE (host.join ("the host's thread to end"));

    EXPECT_EQ (broken, 0);
    // Without a fair number of edits the two threads would hardly have met, and a count of 0
    // broken states would say little.
    EXPECT_GT (edits, 10);
}
} // namespace
