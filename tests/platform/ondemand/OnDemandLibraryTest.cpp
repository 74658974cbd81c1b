#include "platform/OnDemandLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace vardoke::platform {
namespace {

using testing::AllOf;
using testing::HasSubstr;

struct C {
  OnDemandLibrary library{"libc.so.6", "libc6"};
  VARDOKE_LIBRARY_FUNCTION(library, strlen);
};

TEST(OnDemandLibraryTest, FunctionsAreTheLibrarysOwn) {
  const C c;
  EXPECT_EQ(c.strlen("dah-dit"), 7U);
}

// What is missing is named: the file and the package that installs it, or the function.
TEST(OnDemandLibraryTest, WhatCannotBeHadIsNamed) {
  try {
    const OnDemandLibrary missing("libvardoke-missing.so.7", "libvardoke-missing7");
    FAIL() << "a missing library opened";
  } catch (const LibraryUnavailable& e) {
    EXPECT_THAT(e.what(), AllOf(HasSubstr("libvardoke-missing.so.7"),
                                HasSubstr("the package libvardoke-missing7 installs it")));
  }
  const OnDemandLibrary c("libc.so.6", "libc6");
  try {
    c.Function<void()>("vardoke_no_such_function");
    FAIL() << "a missing function was found";
  } catch (const LibraryUnavailable& e) {
    EXPECT_THAT(e.what(), AllOf(HasSubstr("libc.so.6"), HasSubstr("vardoke_no_such_function")));
  }
}

}  // namespace
}  // namespace vardoke::platform
