/*
 * Exercises THCollection, an ordered list that pairs each text with an integer value. A lookup by
 * value answers 0 when nothing matches, while a bad index throws, so indexOf alone cannot tell a
 * missing value from the first item.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "dispatcher/widgets/HCollection.h"

namespace kordo {
namespace {

TEST(HCollection, AddsInOrderWithTheirValues) {
    THCollection list;
    list.add(7, "seven");
    list.add("count");  // value = items so far
    // The value comes first; the second argument is the number that becomes the text.
    list.addNumber(-3, 1500);
    list.add(7, "again");
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.valueAt(1), 1);
    EXPECT_STREQ(list.textAt(2), "1500");
    EXPECT_EQ(list.valueAt(2), -3);
    EXPECT_EQ(list.indexOf(7), 0);  // the first of equal values
    EXPECT_EQ(list.indexOf(-3), 2);
    EXPECT_EQ(list.indexOf(42), 0);  // missing: the first item
    list.setTextAt(0, "семь");
    list.setValueAt(3, 9);
    EXPECT_STREQ(list.textAt(0), "семь");
    EXPECT_EQ(list.indexOf(9), 3);
}

TEST(HCollection, WidestCountsScreenColumns) {
    EXPECT_EQ(NoYesList().widest(), 4);  // "есть" is four columns, eight bytes
    EXPECT_EQ(CheckList().widest(), 3);
    EXPECT_EQ(THCollection().widest(), 0);
}

TEST(HCollection, AssignCopiesEveryItem) {
    THCollection a{{1, "a"}, {2, "b"}};
    THCollection b{{9, "z"}};
    b.assign(a);
    // Changing the source afterwards shows that the copy has its own texts.
    a.setTextAt(0, "changed");
    ASSERT_EQ(b.count(), 2);
    EXPECT_STREQ(b.textAt(0), "a");
    EXPECT_EQ(b.valueAt(1), 2);
    // Self-assignment must not empty the list before its items are copied.
    b.assign(b);
    EXPECT_EQ(b.count(), 2);
}

TEST(HCollection, AnIndexOutsideTheListReachesTheCollectionsIndexError) {
    const THCollection& list = NoYesList();
    EXPECT_THROW(list.textAt(2), std::out_of_range);
    EXPECT_THROW(list.valueAt(-1), std::out_of_range);
}

}  // namespace
}  // namespace kordo
