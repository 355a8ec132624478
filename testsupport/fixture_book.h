#pragma once
// A gtest fixture on the cash book of cash_book.h's FillEntryFixture.

#include <optional>

#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "testsupport/cash_book.h"
#include "testsupport/temp_home.h"

namespace sf::test {

// A test on the entry fixture's cash book ("fixture", key "tarnobu") in a
// temporary data root without default items, its catalogue loaded.
class FixtureBookTest : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    UseEmptyShareFolder();
    db_.emplace(OpenCashBook("fixture", "tarnobu"));
    FillEntryFixture(*db_);
    catalogue_.Load(*db_);
  }
  void TearDown() override {
    db_.reset();
    TempHome::TearDown();
  }

  std::optional<CashBookDb> db_;
  Catalogue catalogue_;
};

}  // namespace sf::test
