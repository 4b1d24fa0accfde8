// Vectors, matrices and their lists with flat indexes.
#include "core/Vectors.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

// Passes only if f raises EListError with exactly this text. If f returns normally the failure is
// recorded inside the try block, and an exception of another type is left to the test framework,
// which fails the test. The message is a std::string, so characters are compared and not pointers.
void ExpectListError(const std::function<void()>& f, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const EListError& e) {
        EXPECT_EQ(e.what(), message);
    }
}

TEST(Vectors, SizedVectorsHoldZeros) {
    TVector v(5);
    EXPECT_EQ(v.Count(), 5);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(v.Get(i), 0);
    // The quotient is computed and compared as long double, so storing it in a narrower type would
    // show up as a difference.
    v.Put(1, 1.0L / 3);
    v.Put(5, -2);
    EXPECT_EQ(v.Get(1), 1.0L / 3);
    // Get and Put count from 1 and Data from 0, so element 5 is Data()[4].
    EXPECT_EQ(v.Data()[4], -2);
    // Setting the count discards the contents even when the vector shrinks: element 1, which held
    // 1/3, reads 0 afterwards.
    v.SetCount(3);
    EXPECT_EQ(v.Count(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(v.Get(i), 0) << "old values are gone";
    v.Put(2, 7);
    v.Clear();
    // Clear zeroes the elements but keeps the count; otherwise this read would be out of bounds.
    EXPECT_EQ(v.Get(2), 0);

    TIntVector iv(4);
    iv.Fill(-3);
    EXPECT_EQ(iv.Get(4), -3);
    iv.Put(2, 9);
    EXPECT_EQ(iv.Data()[1], 9);
    iv.Clear();
    EXPECT_EQ(iv.Get(2), 0);
    EXPECT_EQ(TVector().Count(), 0);
}

TEST(Vectors, AccessOutsideRaises) {
    TVector v(3);
    TIntVector iv(2);
    TMatrix m(3);
    // The message quotes the offending index, so Get(1, 4) on a matrix of order 3 reports the
    // column, 4. A negative size is reported in the same form. Order 50000 would mean
    // 2,500,000,000 elements, more than a 32-bit int can count.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { v.Get(0); }, "List index out of bounds (0)"},
        {[&] { v.Get(4); }, "List index out of bounds (4)"},
        {[&] { v.Put(-1, 1); }, "List index out of bounds (-1)"},
        {[&] { iv.Put(3, 1); }, "List index out of bounds (3)"},
        {[&] { TVector().Get(1); }, "List index out of bounds (1)"},
        {[&] { m.Get(0, 1); }, "List index out of bounds (0)"},
        {[&] { m.Get(1, 4); }, "List index out of bounds (4)"},
        {[&] { m.Put(4, 4, 1); }, "List index out of bounds (4)"},
        {[&] { v.SetCount(-1); }, "List index out of bounds (-1)"},
        {[&] { m.SetSize(-2); }, "List index out of bounds (-2)"},
        {[&] { m.SetSize(50000); }, "List index out of bounds (50000)"},
    };
    for (const auto& [f, message] : cases)
        ExpectListError(f, message);
}

TEST(Vectors, MatrixIsStoredRowByRow) {
    TMatrix m(3);
    EXPECT_EQ(m.Order(), 3);
    // The value spells out its own position, 21 for row 2 and column 1, so a mix-up of rows and
    // columns shows in the number.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            m.Put(i, j, 10 * i + j);
    EXPECT_EQ(m.Data()[3], 21) << "element (2, 1) is the fourth of the storage";
    EXPECT_EQ(m.Data()[8], 33);
    EXPECT_EQ(m.Get(3, 2), 32);
    m.SetSize(2);
    // Resizing leaves zeros and does not keep the upper left part, which held 22 at this place.
    EXPECT_EQ(m.Get(2, 2), 0);
    m.Put(1, 2, 5);
    m.Clear();
    EXPECT_EQ(m.Get(1, 2), 0);
}

TEST(VectorList, FlatIndexRunsOverAllVectors) {
    TVectorList list;
    // Values are 100 times the vector number plus the element number, so a flat read tells where
    // it landed.
    for (int k = 1; k <= 3; ++k) {
        TVector& v = list.Add(std::make_unique<TVector>(10));
        for (int i = 1; i <= 10; ++i)
            v.Put(i, 100 * k + i);
    }
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetFlat(1), 101);
    EXPECT_EQ(list.GetFlat(10), 110);
    EXPECT_EQ(list.GetFlat(11), 201) << "element 1 of vector 2";
    EXPECT_EQ(list.GetFlat(30), 310);
    // (25 - 1) / 10 = 2 with remainder 4, so flat index 25 is element 5 of vector 3.
    list.SetFlat(25, -1);
    EXPECT_EQ(list.Items(3).Get(5), -1);
    // Two wordings exist: a flat index outside the whole list is quoted after a colon, while a
    // wrong list position is quoted in brackets.
    ExpectListError([&] { list.GetFlat(31); }, "List index out of bounds: 31");
    ExpectListError([&] { list.GetFlat(0); }, "List index out of bounds: 0");
    ExpectListError([&] { list.SetFlat(-4, 0); }, "List index out of bounds: -4");
    ExpectListError([&] { TVectorList().GetFlat(1); }, "List index out of bounds: 1");
    ExpectListError([&] { list.Items(4); }, "List index out of bounds (4)");
    ExpectListError([&] { list.Delete(0); }, "List index out of bounds (0)");
}

TEST(VectorList, ShorterVectorRaisesInsteadOfReadingPastIt) {
    TVectorList list;
    list.Add(std::make_unique<TVector>(4));
    list.Add(std::make_unique<TVector>(2));
    // The first vector's count, 4, is the step for the whole list, so flat index 6 is element 2 of
    // vector 2.
    EXPECT_EQ(list.GetFlat(6), 0);
    // Index 7 is within 2 × 4 = 8 and passes the list's own check. It becomes element 3 of a
    // vector of two, and that vector raises the error, which is why the message says 3 in
    // brackets.
    ExpectListError([&] { list.GetFlat(7); }, "List index out of bounds (3)");
    TVectorList empties;
    // With an empty first vector the step is 0, and the list must report the index without
    // dividing by it.
    empties.Add(std::make_unique<TVector>());
    ExpectListError([&] { empties.GetFlat(1); }, "List index out of bounds: 1");
}

TEST(VectorList, DeleteHandsTheVectorBackAndClearEmpties) {
    TVectorList list;
    // Add returns a reference to the vector it has just taken over, so the element can be set in
    // the same statement.
    list.Add(std::make_unique<TVector>(1)).Put(1, 1);
    list.Add(std::make_unique<TVector>(1)).Put(1, 2);
    list.Add(std::make_unique<TVector>(1)).Put(1, 3);
    // Delete passes ownership to the caller and closes the gap, so the third vector becomes number
    // 2.
    std::unique_ptr<TVector> removed = list.Delete(2);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->Get(1), 2) << "the removed vector stays alive";
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(2).Get(1), 3);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(MatrixList, FlatIndexRunsRowByRowOverAllMatrices) {
    TMatrixList list;
    for (int k = 1; k <= 2; ++k) {
        TMatrix& m = list.Add(std::make_unique<TMatrix>(2));
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 2; ++j)
                m.Put(i, j, 100 * k + 10 * i + j);
    }
    const long double expected[] = {111, 112, 121, 122, 211, 212, 221, 222};
    for (int f = 1; f <= 8; ++f)
        EXPECT_EQ(list.GetFlat(f), expected[f - 1]) << f;
    // With four elements to a matrix, (7 - 1) / 4 = 1 with remainder 2: matrix 2, third element,
    // which is row 2 and column 1.
    list.SetFlat(7, 0);
    EXPECT_EQ(list.Items(2).Get(2, 1), 0);
    ExpectListError([&] { list.GetFlat(9); }, "List index out of bounds: 9");
    EXPECT_EQ(list.Count(), 2);
    std::unique_ptr<TMatrix> m = list.Delete(1);
    EXPECT_EQ(m->Get(1, 1), 111);
    // Flat indexes follow the current list, so after the deletion index 1 leads to what was the
    // second matrix.
    EXPECT_EQ(list.GetFlat(1), 211);
}

} // namespace
} // namespace tv
