// SPDX-License-Identifier: BSD-3-Clause
// The framework exceptions: message, fixed names, and catching by base.

#include <utl/InvalidConfigurationException.h>
#include <utl/NoDataForModelException.h>
#include <utl/NonExistentComponentException.h>
#include <utl/OrvaneException.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(Exceptions, CarryTheMessageAndTheirFixedName)
{
  // Each object is held by a base pointer, so the loop also shows that a derived type's own name
  // comes back through the base interface.
  const std::pair<std::shared_ptr<utl::OrvaneException>, std::string> cases[] = {
      {std::make_shared<utl::OrvaneException>("m"), "Generic Exception in the Orvane Software"},
      {std::make_shared<utl::NonExistentComponentException>("m"), "Access to non-existent sub-component exception"},
      {std::make_shared<utl::NoDataForModelException>("m"),
       "Atmosphere model could not find data needed to perform requested calculation."},
      {std::make_shared<utl::InvalidConfigurationException>("m"), "Invalid configuration."},
  };
  for (const auto& [exception, name] : cases) {
    EXPECT_EQ(exception->GetExceptionName(), name);
    // what() carries the message alone, without the fixed name in front.
    EXPECT_STREQ(exception->what(), "m");
    EXPECT_EQ(exception->GetMessage(), "m");
  }
}

TEST(Exceptions, ThrownByValueAndCaughtAsTheBase)
{
  try {
    // The object is of a derived type; catching by reference keeps it whole, where catching the
    // base by value would slice it.
    throw utl::NonExistentComponentException("unknown TankResponse class: X");
  } catch (const utl::OrvaneException& error) {
    // The name belongs to the thrown type, not to the base named in the handler.
    EXPECT_EQ(error.GetExceptionName(), "Access to non-existent sub-component exception");
    EXPECT_EQ(error.GetMessage(), "unknown TankResponse class: X");
  }
}

}  // namespace
