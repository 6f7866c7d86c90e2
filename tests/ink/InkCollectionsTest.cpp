/*
 * Checks the ordered map of ink objects keyed by Id, its iterators, and the map that a data set
 * builds. The fixture's constructor fills one map with a, b and c in that order, and the tests
 * compare the sequence it yields with a list of strokes. Strokes are compared as shared pointers,
 * so an equal copy does not pass for the original.
 */
#include <random>

#include "ink/InkSupport.h"

namespace VemraDX::test {
namespace {

class InkCollections : public ::testing::Test {
 protected:
  InkCollections() {
    for (const Stroke& stroke : {a, b, c}) map->Insert(stroke);
  }

  const Stroke a = Line();
  const Stroke b = Line();
  const Stroke c = Line();
  const std::shared_ptr<InkObjectMap> map = InkObjectMap::CreateInstance();
};

TEST_F(InkCollections, InsertingAnIdAgainReplacesTheObjectAndPutsItLast) {
  const Stroke newA = a->Clone();
  map->Insert(newA);
  EXPECT_EQ(ToVector(map), (Strokes{b, c, newA}));
  EXPECT_EQ(map->Lookup(a->Id()), newA);
  EXPECT_TRUE(map->IsFirst(b->Id()));
  EXPECT_FALSE(map->IsFirst(a->Id()));

  EXPECT_TRUE(map->Remove(c->Id()));
  EXPECT_FALSE(map->Remove(c->Id()));
  EXPECT_EQ(map->Lookup(c->Id()), nullptr);
  EXPECT_RAISES(E_INVALIDARG, map->Insert(nullptr));
  EXPECT_EQ(map->Size(), 2U);
  map->Clear();
  EXPECT_FALSE(map->HasKey(b->Id()) || map->IsFirst(b->Id()));
}

TEST_F(InkCollections, TheMapAgreesWithAPlainListThroughRandomChanges) {
  Strokes pool;
  for (std::uint32_t i = 0; i < 150; ++i) {
    pool.push_back(ConstantWidthStroke::CreateInstance({i}, ConstantWidthStrokeType::Line, Red, 1));
  }
  Strokes expected{a, b, c};
  std::mt19937 random;
  for (int step = 0; step < 20'000; ++step) {
    const Stroke& stroke = pool[random() % pool.size()];
    // Taking the stroke out of the list first serves both branches: emplace_back then puts it
    // last, as a repeated Insert does in the map, and for Remove the list is already right.
    const bool held = std::erase(expected, stroke) > 0;
    ASSERT_EQ(map->Lookup(stroke->Id()), held ? stroke : nullptr) << step;
    if (random() % 2 == 0) {
      map->Insert(expected.emplace_back(stroke));
    } else {
      ASSERT_EQ(map->Remove(stroke->Id()), held) << step;
    }
  }
  EXPECT_EQ(ToVector(map), expected);
}

TEST_F(InkCollections, IteratorsFetchInBatchesAndStopAtTheEnd) {
  for (const auto& position : {map->First(), Vector<Stroke>::CreateInstance({a, b, c})->First()}) {
    Strokes batch(2);
    EXPECT_RAISES(E_POINTER, position->GetMany({}));
    EXPECT_EQ(position->GetMany(batch), 2U);
    EXPECT_EQ(batch, (Strokes{a, b}));
    EXPECT_EQ(position->GetMany(batch), 1U);
    // Only one element was left, so c overwrites the first place and the second still holds b from
    // the batch before.
    EXPECT_EQ(batch, (Strokes{c, b}));
    EXPECT_EQ(position->GetMany(batch), 0U);
    EXPECT_FALSE(position->MoveNext());
    EXPECT_RAISES(E_BOUNDS, position->Current());
  }
}

TEST_F(InkCollections, AnIteratorSurvivesChangesOfItsMap) {
  const auto position = map->First();
  map->Remove(a->Id());
  map->Remove(b->Id());
  // The iterator still stands on a, which is gone, yet it can move on and passes over the removed
  // b to c.
  EXPECT_RAISES(E_BOUNDS, position->Current());
  ASSERT_TRUE(position->MoveNext());
  EXPECT_EQ(position->Current(), c);
  map->Clear();
  Strokes batch(1);
  EXPECT_RAISES(E_BOUNDS, position->GetMany(batch));
  EXPECT_FALSE(position->MoveNext());
}

TEST_F(InkCollections, ADataSetsMapIsItsObjectsLessItsRemovals) {
  const auto removed = Vector<Guid>::CreateInstance({NewGuid()});
  const auto dataSet = InkObjectDataSet::CreateInstance(map, removed, false, 2, 1, TestCanvas);
  // Appended after the data set was made: b is missing below only because CreateObjectMap reads
  // the vector when it is called.
  removed->Append(b->Id());
  EXPECT_EQ(ToVector(dataSet->CreateObjectMap()), (Strokes{a, c}));
  EXPECT_EQ(ToVector(InkObjectDataSet::CreateInstance(nullptr, 0, {})->CreateObjectMap()),
            Strokes{});
}

}  // namespace
}  // namespace VemraDX::test
