// The scoped handles on real handles: each is closed exactly when its owner
// lets go of it, never twice, and a selection puts the previous object back.
#include "ScopedHandle.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

namespace {

// GetHandleInformation fails for a value that is not an open handle. Windows may give a closed
// value to the next handle created, so ask right after the close, before anything new is opened.
// It is for kernel handles only; GDI objects and menus need the checks used further down.
bool IsOpenKernelHandle(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

// Unnamed, so every call makes a separate object and two tests cannot meet in one event. The
// caller owns the result.
HANDLE NewEvent()
{
    return CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

// ---- Kernel handles: ownership ----------------------------------------------

TEST(ScopedHandle, ClosesAtScopeEnd)
{
    // A plain copy of the value, kept outside the scope because the owner is gone when the check
    // is made.
    HANDLE raw = nullptr;
    {
        base::ScopedHandle event(NewEvent());
        raw = event.get();
        ASSERT_TRUE(event);
        EXPECT_TRUE(IsOpenKernelHandle(raw));
    }
    EXPECT_FALSE(IsOpenKernelHandle(raw));
}

TEST(ScopedHandle, MoveHandsOverWithoutClosing)
{
    base::ScopedHandle target;
    EXPECT_FALSE(target);
    HANDLE raw = nullptr;
    {
        base::ScopedHandle source(NewEvent());
        raw = source.get();
        target = std::move(source);
        // Looking at a moved-from owner is deliberate: being empty after a move is what keeps its
        // destructor from closing the handle a second time.
        EXPECT_FALSE(source);
        EXPECT_EQ(nullptr, source.get());
        // The handle goes from source to target to constructed and back to target. This covers
        // both the move constructor and move assignment, and assignment into an owner that was
        // emptied before.
        base::ScopedHandle constructed(std::move(target));
        EXPECT_FALSE(target);
        target = std::move(constructed);
    }
    // Neither emptied owner closed it on the way out.
    EXPECT_EQ(raw, target.get());
    EXPECT_TRUE(IsOpenKernelHandle(raw));
    // reset() without a value closes what is held. Seeing the handle open before and closed after
    // shows that target was its one remaining owner.
    target.reset();
    EXPECT_FALSE(IsOpenKernelHandle(raw));
}

TEST(ScopedHandle, MoveAssignmentClosesWhatTheTargetHeld)
{
    base::ScopedHandle target(NewEvent());
    base::ScopedHandle source(NewEvent());
    // Both values are noted before the move, since afterwards neither owner can tell what target
    // used to hold.
    HANDLE replaced = target.get();
    HANDLE moved = source.get();
    target = std::move(source);
    EXPECT_FALSE(IsOpenKernelHandle(replaced));
    EXPECT_TRUE(IsOpenKernelHandle(moved));
}

TEST(ScopedHandle, ResetClosesTheOldAndKeepsTheNew)
{
    base::ScopedHandle event(NewEvent());
    HANDLE first = event.get();
    // Made while the first is still open, so the two values must differ. Were the first closed
    // earlier, its value could be reused and the check on it would see the new event.
    HANDLE second = NewEvent();
    event.reset(second);
    EXPECT_FALSE(IsOpenKernelHandle(first));
    EXPECT_TRUE(IsOpenKernelHandle(second));
    EXPECT_EQ(second, event.get());

    // The value already held stays open.
    event.reset(second);
    // Closing the old value before storing the new one would leave the owner with a dead handle
    // here, because both are the same.
    EXPECT_TRUE(IsOpenKernelHandle(second));
    EXPECT_EQ(second, event.get());
}

TEST(ScopedHandle, ReleaseGivesUpOwnership)
{
    HANDLE raw = nullptr;
    {
        base::ScopedHandle event(NewEvent());
        // Returns the handle and empties the owner, so the end of the scope closes nothing and the
        // caller has to.
        raw = event.release();
        EXPECT_FALSE(event);
    }
    EXPECT_TRUE(IsOpenKernelHandle(raw));
    base::ScopedHandle again(raw);  // closes it at the end of the test
}

// ---- File handles: INVALID_HANDLE_VALUE is none; close() reports --------------

TEST(ScopedFileHandle, FailedOpenHoldsNothing)
{
    base::ScopedFileHandle none;
    EXPECT_FALSE(none);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, so the empty state of this
    // owner differs from ScopedHandle's nullptr.
    EXPECT_EQ(INVALID_HANDLE_VALUE, none.get());
    base::ScopedFileHandle failed(CreateFileW(L"C:\\no such folder\\x.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_FALSE(failed);
    // With nothing held there is nothing that could fail to close, so the answer is true.
    EXPECT_TRUE(failed.close());
}

TEST(ScopedFileHandle, CloseClosesNowAndOnlyOnce)
{
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, folder));
    // With 0 as its number GetTempFileNameW picks a free name and creates the file, so the open
    // below must accept an existing one: CREATE_ALWAYS, not CREATE_NEW.
    ASSERT_NE(0u, GetTempFileNameW(folder, L"zsh", 0, path));
    // Deleted by the system when its handle closes: gone means closed.
    base::ScopedFileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ASSERT_TRUE(file);
    HANDLE raw = file.get();
    // Proves the file is there before the close; without this its absence afterwards would mean
    // nothing.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path));

    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file);
    EXPECT_EQ(INVALID_HANDLE_VALUE, file.get());
    EXPECT_FALSE(IsOpenKernelHandle(raw));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path));
    EXPECT_TRUE(file.close());  // nothing held any more
}

// ---- GDI objects, memory DCs and menus --------------------------------------

// Owns what `create` makes in a scope of its own; the object must exist
// inside it and be gone after.
template <typename Owner, typename Create> void ExpectDeletedAtScopeEnd(Create create)
{
    // HGDIOBJ takes a pen, brush, bitmap or DC alike, so one body serves every owner type.
    // GetObjectType gives 0 for a handle that names no object.
    HGDIOBJ raw = nullptr;
    {
        Owner owner(create());
        // A failed ASSERT leaves only this function, not the test that called it, so the remaining
        // kinds are still tried.
        ASSERT_TRUE(owner);
        raw = owner.get();
        EXPECT_NE(0u, GetObjectType(raw));
    }
    EXPECT_EQ(0u, GetObjectType(raw));
}

TEST(ScopedGdiObject, EveryKindIsDeletedAtScopeEnd)
{
    {
        // A failure is reported at a line inside the template, which is the same for every kind;
        // the trace tells which one it was.
        SCOPED_TRACE("pen");
        ExpectDeletedAtScopeEnd<base::ScopedPen>([] { return CreatePen(PS_SOLID, 1, RGB(1, 2, 3)); });
    }
    {
        SCOPED_TRACE("brush");
        ExpectDeletedAtScopeEnd<base::ScopedBrush>([] { return CreateSolidBrush(RGB(1, 2, 3)); });
    }
    {
        SCOPED_TRACE("bitmap");
        ExpectDeletedAtScopeEnd<base::ScopedBitmap>([] { return CreateBitmap(4, 4, 1, 32, nullptr); });
    }
    {
        SCOPED_TRACE("memory DC");
        ExpectDeletedAtScopeEnd<base::ScopedMemoryDc>([] { return CreateCompatibleDC(nullptr); });
    }
}

TEST(ScopedMenu, IsDestroyedAtScopeEnd)
{
    HMENU raw = nullptr;
    {
        base::ScopedMenu menu(CreatePopupMenu());
        raw = menu.get();
        // Menus are not GDI objects, so IsMenu takes the place of GetObjectType here.
        ASSERT_TRUE(IsMenu(raw));
    }
    EXPECT_FALSE(IsMenu(raw));
}

// ---- Selections -------------------------------------------------------------

struct SelectionCase {
    const char* name;
    // Passed to GetCurrentObject to ask which object of this kind the DC has selected.
    UINT kind;  // OBJ_PEN, OBJ_BRUSH, OBJ_BITMAP
    // A plain function pointer; the lambdas in the table convert to it because they capture
    // nothing. Each call makes a new object that the caller must own.
    HGDIOBJ (*create)();
};

// The bitmap has one bit per pixel because a monochrome bitmap can be selected into any memory DC,
// whatever its colour format.
const SelectionCase kSelectionCases[] = {
    {"Pen", OBJ_PEN, [] { return static_cast<HGDIOBJ>(CreatePen(PS_SOLID, 2, RGB(9, 8, 7))); }},
    {"Brush", OBJ_BRUSH, [] { return static_cast<HGDIOBJ>(CreateSolidBrush(RGB(9, 8, 7))); }},
    {"Bitmap", OBJ_BITMAP, [] { return static_cast<HGDIOBJ>(CreateBitmap(8, 8, 1, 1, nullptr)); }},
};

// GoogleTest finds this by its name and parameter type and prints the case's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const SelectionCase& c, std::ostream* out)
{
    *out << c.name;
}

class GdiSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(GdiSelection, PutsThePreviousObjectBackBeforeTheObjectIsDeleted)
{
    const SelectionCase& c = GetParam();
    // It has to be a memory DC: Windows selects bitmaps into no other kind.
    base::ScopedMemoryDc dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc);
    // A new DC already has a default object of each of these kinds selected. That one must be back
    // at the end.
    const HGDIOBJ original = GetCurrentObject(dc.get(), c.kind);
    ASSERT_NE(nullptr, original);

    HGDIOBJ outer = nullptr;
    HGDIOBJ inner = nullptr;
    {
        // Owners first, selections after: the selections end first.
        base::CScopedHandle<base::GdiObjectTraits<HGDIOBJ>> outerObject(c.create());
        base::CScopedHandle<base::GdiObjectTraits<HGDIOBJ>> innerObject(c.create());
        // Raw copies for the checks after the scope, when the owners no longer exist.
        outer = outerObject.get();
        inner = innerObject.get();
        ASSERT_TRUE(outerObject);
        ASSERT_TRUE(innerObject);
        base::CGdiSelection selectedOuter(dc.get(), outer);
        EXPECT_EQ(outer, GetCurrentObject(dc.get(), c.kind));
        {
            // Nested on purpose: the end of this selection must bring back `outer`, the object it
            // replaced, and not the DC's original.
            base::CGdiSelection selectedInner(dc.get(), inner);
            EXPECT_EQ(inner, GetCurrentObject(dc.get(), c.kind));
        }
        EXPECT_EQ(outer, GetCurrentObject(dc.get(), c.kind));
        // Nothing to select: the current one stays, and stays after.
        {
            // A selection that took nothing must also restore nothing; it may not disturb the
            // outer selection when it ends.
            base::CGdiSelection selectedNothing(dc.get(), nullptr);
            EXPECT_EQ(outer, GetCurrentObject(dc.get(), c.kind));
        }
        EXPECT_EQ(outer, GetCurrentObject(dc.get(), c.kind));
    }
    EXPECT_EQ(original, GetCurrentObject(dc.get(), c.kind));
    // Both deleted: Windows refuses to delete an object still selected.
    EXPECT_EQ(0u, GetObjectType(outer));
    EXPECT_EQ(0u, GetObjectType(inner));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GdiSelection, testing::ValuesIn(kSelectionCases),
                         [](const testing::TestParamInfo<SelectionCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
