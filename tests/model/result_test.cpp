/*
 * Pins down what callers of Result may rely on: values and failures convert into it implicitly,
 * truth means it holds a value, and asking for the other side stays defined, giving an empty error
 * message or ValueOr's fallback.
 */
#include "model/result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vumo {
namespace {

TEST(Result, HoldsTheValueOrTheFailureNeverBoth) {
    Result<std::vector<int>> value = std::vector<int>{1, 2};
    ASSERT_TRUE(value);
    EXPECT_EQ(value->size(), 2u);
    EXPECT_EQ(value.ValueOr({}), (std::vector<int>{1, 2}));
    EXPECT_EQ(value.Error().message, "");

    const Result<std::vector<int>> failed = Failure{"cannot read x: No such file"};
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.Error().message, "cannot read x: No such file");
    EXPECT_EQ(failed.ValueOr({7}), (std::vector<int>{7}));

    // With nothing to hold, a default-constructed Result<void> is the success, so it needs no
    // value to convert from.
    const Result<void> done;
    EXPECT_TRUE(done.Ok());
    const Result<void> refused = Failure{"not a regular file"};
    EXPECT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error().message, "not a regular file");
}

// An error type of its own carries more than the message.
TEST(Result, TakesAnErrorTypeOfItsOwn) {
    struct Refusal {
        std::string message;
        bool fatal = false;
    };
    const Result<int, Refusal> refused = Refusal{"no", true};
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.Error().fatal);
    const Result<int, Refusal> accepted = 3;
    EXPECT_EQ(*accepted, 3);
}

}  // namespace
}  // namespace vumo
