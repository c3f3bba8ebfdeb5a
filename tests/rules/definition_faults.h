// The one check of the definition reader's tables of broken definitions:
// reading each must fail with a message that begins as its row says.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "toolkit/core/exceptions.h"

namespace testsupport {

// Each row: what is read, and the beginning of the message it fails with.
using DefinitionFaults = std::vector<std::pair<std::string, std::string>>;

template <typename Read>
void expectFaults(const DefinitionFaults& rows, Read read) {
  for (const auto& [json, message] : rows) {
    try {
      read(json);
      ADD_FAILURE() << "accepted: " << json;
    } catch (const Exception& e) {
      EXPECT_EQ(e.message().rfind(message, 0), 0U) << "got: " << e.message();
    }
  }
}

}  // namespace testsupport
