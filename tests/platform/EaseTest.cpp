/*
 * Pins down the easing functions and the keyframe curves of the tween code. The ease tests loop
 * over the full list of eases and use name prefixes to pick the property to check, so a new ease
 * is covered by its name. The curve tests compare evaluation with hand-worked Hermite values, then
 * cover JSON reading, its error messages and an exact round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Ease.h"

namespace {

// Lists the eases allowed to leave 0..1. An ease missing from this switch falls to the default and
// is held to the strict range check, so a new overshooting ease must be added here.
bool Overshoots(Ease ease) {
    switch (ease) {
        case Ease::InBack:
        case Ease::OutBack:
        case Ease::InOutBack:
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic:
            return true;
        default:
            return false;
    }
}

bool IsFlash(Ease ease) {
    return ease == Ease::Flash || ease == Ease::InFlash || ease == Ease::OutFlash || ease == Ease::InOutFlash;
}

}  // namespace

TEST(EaseTest, EveryEaseStartsAtZeroEndsAtOneAndClampsItsInput) {
    // A fixed count makes the test fail when the list grows or shrinks, a reminder to revisit the
    // tables and helpers here.
    ASSERT_EQ(AllEases().size(), 35u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Ease ease : AllEases()) {
        SCOPED_TRACE(EaseName(ease));
        EXPECT_EQ(EaseValue(ease, 0.0f), 0.0f);
        EXPECT_EQ(EaseValue(ease, 1.0f), 1.0f);
        EXPECT_EQ(EaseValue(ease, -0.5f), 0.0f);
        EXPECT_EQ(EaseValue(ease, 3.0f), 1.0f);
        // NaN compares false with everything, so a clamp written as two plain comparisons would
        // let it through; the expected result is the start value.
        EXPECT_EQ(EaseValue(ease, nan), 0.0f);
        // Pinning the ends must not hide a jump just inside them.
        EXPECT_NEAR(EaseValue(ease, 1e-6f), 0.0f, 0.01f);
        // The tolerance leaves room for curves that are steep at the end: a circular ease at 1 -
        // 1e-6 is about 1 - sqrt(2e-6) = 0.9986.
        EXPECT_NEAR(EaseValue(ease, 1.0f - 1e-6f), 1.0f, 0.01f);
    }
}

TEST(EaseTest, KnownValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The expected values come from the usual formulas. InOutQuad at 0.25 is 2 * 0.25^2 = 0.125,
    // and at 0.75 it is 1 - 2 * 0.25^2 = 0.875. InExpo at 0.5 is 2^-5 = 0.03125. InCirc at 0.6 is
    // 1 - sqrt(1 - 0.36) = 0.2. InBounce is the mirror of OutBounce, so the top of the bounce at
    // 0.75 becomes 0.25. The resting points of the flash eases follow a quadratic: OutFlash at
    // 0.75 gives 1 - 0.25^2 = 0.9375.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutCirc, 0.4f, 0.8f},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},   // first landing
        {Ease::OutBounce, 2.0f / 2.75f, 1.0f},   // second landing
        {Ease::OutBounce, 1.5f / 2.75f, 0.75f},  // top of the first bounce
        {Ease::InBounce, 1.0f - 1.5f / 2.75f, 0.25f},
        {Ease::InBack, 0.5f, (1.70158f + 1.0f) * 0.125f - 1.70158f * 0.25f},
        {Ease::Flash, 0.125f, 1.0f},  // first flick reaches full value
        {Ease::Flash, 0.25f, 0.25f},  // between flicks it rests on the base ease
        {Ease::InFlash, 0.5f, 0.25f},
        {Ease::OutFlash, 0.75f, 0.9375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(EaseTest, InOutEasesAreSymmetricAndOutMirrorsIn) {
    for (Ease ease : AllEases()) {
        const std::string name = EaseName(ease);
        // Flash eases are left out because a flick peaks at full value, which a mirror image would
        // turn into 0. Linear has neither prefix.
        if (IsFlash(ease) || ease == Ease::Linear) continue;
        SCOPED_TRACE(name);
        for (float t = 0.05f; t < 1.0f; t += 0.05f) {
            if (name.starts_with("InOut")) {
                EXPECT_NEAR(EaseValue(ease, t) + EaseValue(ease, 1.0f - t), 1.0f, 1e-5f) << "t=" << t;
            } else if (name.starts_with("Out")) {
                // Cutting three letters swaps the prefix, so "OutQuad" looks up "InQuad".
                const auto in = EaseFromName("In" + name.substr(3));
                // Must be an ASSERT: the next line dereferences the optional.
                ASSERT_TRUE(in.has_value());
                EXPECT_NEAR(EaseValue(ease, t), 1.0f - EaseValue(*in, 1.0f - t), 1e-5f) << "t=" << t;
            }
        }
        if (name.starts_with("InOut")) {
            // Checked apart from the loop, whose summed float steps may not land exactly on 0.5.
            EXPECT_NEAR(EaseValue(ease, 0.5f), 0.5f, 1e-5f);
        }
    }
}

TEST(EaseTest, OnlyBackAndElasticLeaveTheUnitRange) {
    for (Ease ease : AllEases()) {
        SCOPED_TRACE(EaseName(ease));
        // Starting from the two end values means an ease that stays in range leaves both
        // untouched, so the checks below need no tolerance.
        float low = 0.0f;
        float high = 1.0f;
        for (int i = 1; i < 1000; ++i) {
            const float v = EaseValue(ease, static_cast<float>(i) / 1000.0f);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (!Overshoots(ease)) {
            EXPECT_GE(low, 0.0f);
            EXPECT_LE(high, 1.0f);
            continue;
        }
        const std::string name = EaseName(ease);
        // In-eases pull back below 0 before they go, Out-eases overshoot past 1, InOut do both.
        if (!name.starts_with("Out")) {
            // The margin demands a real pull-back rather than rounding noise; InBack is already
            // near -0.088 at t = 0.5.
            EXPECT_LT(low, -0.01f);
        }
        // "InOut" also starts with "In", so it has to be let back in: OutBack and InOutBack are
        // checked here, InBack is not.
        if (!name.starts_with("In") || name.starts_with("InOut")) {
            EXPECT_GT(high, 1.01f);
        }
    }
}

TEST(EaseTest, NamesRoundTripAndAreExact) {
    std::set<std::string> seen;
    for (Ease ease : AllEases()) {
        // The insert reports false for a name already in the set, which catches two eases sharing
        // one name.
        EXPECT_TRUE(seen.insert(EaseName(ease)).second) << EaseName(ease);
        EXPECT_EQ(EaseFromName(EaseName(ease)), ease) << EaseName(ease);
        // Data names whole families, so each InOut name implies its In and Out siblings.
        const std::string name = EaseName(ease);
        if (name.starts_with("InOut")) {
            EXPECT_TRUE(EaseFromName("In" + name.substr(5)).has_value()) << name;
            EXPECT_TRUE(EaseFromName("Out" + name.substr(5)).has_value()) << name;
        }
    }
    EXPECT_EQ(EaseFromName("OutQuad"), Ease::OutQuad);
    EXPECT_EQ(EaseFromName("InOutFlash"), Ease::InOutFlash);
    EXPECT_EQ(EaseFromName("outquad"), std::nullopt);
    EXPECT_EQ(EaseFromName("OutQuad "), std::nullopt);
    EXPECT_EQ(EaseFromName(""), std::nullopt);
    // A value outside the enum still yields a printable string, not null.
    EXPECT_STREQ(EaseName(static_cast<Ease>(999)), "?");
}

TEST(AnimationCurveTest, HermiteUsesOutTangentOfTheLeftKeyAndInTangentOfTheRight) {
    // The unused tangents are huge so that mixing them up shows.
    const AnimationCurve curve({CurveKey{2.0f, 1.0f, 100.0f, 2.0f}, CurveKey{4.0f, 3.0f, 0.0f, 100.0f}});
    // s = 0.5 over a 2 s span: 0.5*1 + 0.125*2*2 + 0.5*3 - 0.125*2*0
    EXPECT_NEAR(curve.Evaluate(3.0f), 2.5f, 1e-5f);
    // Tangents are slopes per unit of time, so the sums multiply them by the 2 s span; at the key
    // itself their weight is zero and just the value remains.
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 1.0f);
    // s = 0.25: 0.84375*1 + 0.140625*4 + 0.15625*3
    EXPECT_NEAR(curve.Evaluate(2.5f), 1.875f, 1e-5f);

    // With flat tangents the curve is 3s^2 - 2s^3, so s = 0.25 gives 0.1875 - 0.03125 = 0.15625.
    const AnimationCurve flat({CurveKey{0.0f, 0.0f, 0.0f, 0.0f}, CurveKey{1.0f, 1.0f, 0.0f, 0.0f}});
    EXPECT_NEAR(flat.Evaluate(0.25f), 0.15625f, 1e-6f);  // smoothstep
    EXPECT_NEAR(flat.Evaluate(0.5f), 0.5f, 1e-6f);
}

TEST(AnimationCurveTest, ClampsOutsideItsKeysAndHandlesDegenerateCurves) {
    // The steep inner tangents would show if the curve were extended past its ends instead of
    // holding the end values.
    const AnimationCurve curve({CurveKey{1.0f, 2.0f, 0.0f, 5.0f}, CurveKey{2.0f, -1.0f, 5.0f, 0.0f}});
    EXPECT_EQ(curve.Evaluate(0.0f), 2.0f);
    EXPECT_EQ(curve.Evaluate(-100.0f), 2.0f);
    EXPECT_EQ(curve.Evaluate(2.0f), -1.0f);
    EXPECT_EQ(curve.Evaluate(50.0f), -1.0f);
    // NaN falls back to the first key's value.
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 2.0f);

    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    EXPECT_EQ(AnimationCurve::Constant(0.7f).Evaluate(-3.0f), 0.7f);
    EXPECT_EQ(AnimationCurve::Constant(0.7f).Evaluate(3.0f), 0.7f);

    // Two keys at one time make a jump; the later key holds from that time on.
    const AnimationCurve step({CurveKey{0.0f, 0.0f, 0.0f, 0.0f}, CurveKey{1.0f, 0.0f, 0.0f, 0.0f},
                               CurveKey{1.0f, 5.0f, 0.0f, 0.0f}, CurveKey{2.0f, 5.0f, 0.0f, 0.0f}});
    // Just before the jump the first two keys apply. The pair at time 1 spans zero seconds, so it
    // must not be used as a divisor.
    EXPECT_EQ(step.Evaluate(0.999f), 0.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
    EXPECT_EQ(step.Evaluate(1.5f), 5.0f);
}

TEST(AnimationCurveTest, LinearIsAStraightLineInEitherOrder) {
    const AnimationCurve line = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
    for (float t = 0.0f; t <= 2.0f; t += 0.25f) EXPECT_NEAR(line.Evaluate(t), 2.0f * t, 1e-5f) << t;
    EXPECT_EQ(line.Evaluate(3.0f), 4.0f);

    // The end points are put in time order, so the result has the same keys as the forward line.
    const AnimationCurve reversed = AnimationCurve::Linear(2.0f, 4.0f, 0.0f, 0.0f);
    EXPECT_EQ(reversed, line);

    // With equal times there is nothing to sort by: the first value holds before time 1 and the
    // second from it on.
    const AnimationCurve jump = AnimationCurve::Linear(1.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(jump.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(jump.Evaluate(1.0f), 1.0f);
}

TEST(AnimationCurveTest, ReadsBothFormsAndTheyAgree) {
    const auto longForm = nlohmann::json::parse(R"({"keys":[
        {"time":0,"value":0},
        {"time":0.5,"value":1,"inTangent":0.5,"outTangent":-0.5},
        {"time":1,"value":0,"inTangent":-2}]})");
    // Object and array keys may be mixed in one list; array entries run time, value, in tangent,
    // out tangent.
    const auto shortForm =
        nlohmann::json::parse(R"([[0,0],[0.5,1,0.5,-0.5],{"time":1,"value":0,"inTangent":-2}])");
    const AnimationCurve a = AnimationCurve::FromJson(longForm, "Bump.json");
    const AnimationCurve b = AnimationCurve::FromJson(shortForm, "Bump.json");
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.Keys().size(), 3u);
    EXPECT_EQ(a.Keys()[1], (CurveKey{0.5f, 1.0f, 0.5f, -0.5f}));
    // The out tangent is absent from the JSON and reads as 0.
    EXPECT_EQ(a.Keys()[2], (CurveKey{1.0f, 0.0f, -2.0f, 0.0f}));

    // An empty list is a valid curve, whereas a missing "keys" field is an error in the table
    // below.
    EXPECT_TRUE(AnimationCurve::FromJson(nlohmann::json::parse(R"({"keys":[]})"), "Empty.json").Empty());
}

TEST(AnimationCurveTest, BadDataNamesTheFileKeyAndField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Key indices in the messages count from zero. The value 1e300 is a finite double but
    // overflows a float, so it is refused. The misspelt tangent must be reported, as silently
    // using the default 0 would hide the typo.
    const Case cases[] = {
        {R"({"keys":[[0,0],[1,1],{"time":"x","value":0}]})", "keys[2].time: expected a number"},
        {R"([[0,0],[1,1,0,"a"]])", "keys[1].outTangent: expected a number"},
        {R"([[0,0],[1,true]])", "keys[1].value: expected a number"},
        {R"([[0,0],[1,1e300]])", "keys[1].value: expected a finite number"},
        {R"({"keys":[{"time":0}]})", "keys[0].value: missing"},
        {R"({"keys":[{"value":0}]})", "keys[0].time: missing"},
        {R"({"keys":[{"time":0,"value":0,"inTangnet":1}]})", "keys[0]: unknown field \"inTangnet\""},
        {R"([[0,0],[1]])", "keys[1]: expected [time, value] or [time, value, inTangent, outTangent], got 1"},
        {R"([[0,0],[1,1,0]])", "keys[1]: expected [time, value] or"},
        {R"([[0,0],5])", "keys[1]: expected a key object or a [time, value] array"},
        {R"([[0,0],[0.5,1],[0.25,0]])", "keys[2].time: 0.25 is earlier than keys[1].time (0.5)"},
        {R"({"keys":3})", "keys: expected an array"},
        {R"({"key":[]})", "unknown field \"key\""},
        {R"({})", "keys: missing"},
        {R"(42)", "expected a curve"},
    };
    const std::string where = "Resources/Curves/Bump.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            AnimationCurve::FromJson(nlohmann::json::parse(c.json), where);
            // Reached when no exception was thrown, that is, when bad data was taken as good.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_TRUE(message.starts_with(where + ": ")) << message;
            // A substring match, so a table entry may hold just the start of a long message.
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
    // Keys built in code go through the same order and finiteness checks as keys read from JSON.
    EXPECT_THROW(AnimationCurve({CurveKey{1.0f, 0.0f}, CurveKey{0.0f, 0.0f}}), std::runtime_error);
    EXPECT_THROW(AnimationCurve({CurveKey{0.0f, std::numeric_limits<float>::infinity()}}),
                 std::runtime_error);
}

TEST(AnimationCurveTest, JsonRoundTripKeepsEveryKeyExactly) {
    // Chosen to strain the text form: 1/3 has no short decimal, 3.4e38 is close to the float
    // limit, and two keys share time 0.3, so their order must survive.
    const AnimationCurve curve({CurveKey{-0.25f, 0.1f, 0.0f, 1.0f / 3.0f},
                                CurveKey{0.3f, 1e-7f, -2.5f, 3.4e38f}, CurveKey{0.3f, 2.0f, 0.7f, 0.0f},
                                CurveKey{12.75f, -1.0f, 0.0f, 0.0f}});
    // The default nlohmann object sorts its fields by name, which puts "value" last and explains
    // the closing brace in the search below. A float simply widened to double would print as
    // 0.10000000149011612 and miss it.
    const std::string text = curve.ToJson().dump();
    EXPECT_EQ(AnimationCurve::FromJson(nlohmann::json::parse(text), "saved"), curve) << text;
    // Saved files stay readable for people editing them by hand.
    EXPECT_NE(text.find("\"value\":0.1}"), std::string::npos) << text;
}
