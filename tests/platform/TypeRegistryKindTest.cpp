/*
 * Checks that the shared type registry makes objects by name, with each name looked up under the
 * base class it was registered for. One test fills the registry and then reads it back, so the
 * later checks rest on the registrations above them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/TypeRegistry.h"

// Plain records made by kind name, filed under the base class their loader asks for.

namespace {
struct Shape {
    virtual ~Shape() = default;
    virtual std::string name() const = 0;
};
struct Square : Shape {
    std::string name() const override { return "square"; }
};
struct Circle : Shape {
    std::string name() const override { return "circle"; }
};
struct Other {
    virtual ~Other() = default;
};
struct OtherSquare : Other {};

TEST(TypeRegistryKindTest, KindsAreMadeByNameUnderTheirBaseOnlyAndListedInRegistrationOrder) {
    TypeRegistry& types = TypeRegistry::Get();
    types.RegisterKind<Shape, Square>("Square");
    types.RegisterKind<Shape, Circle>("Circle");
    types.RegisterKind<Shape, Square>("Square");  // again: harmless

    std::shared_ptr<Shape> square = types.CreateKind<Shape>("Square");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->name(), "square");
    EXPECT_NE(types.CreateKind<Shape>("Square"), square) << "a new record each time";
    EXPECT_EQ(types.CreateKind<Shape>("Circle")->name(), "circle");
    EXPECT_EQ(types.CreateKind<Shape>("Triangle"), nullptr);
    // "Square" was registered twice but is listed once, in its first place.
    EXPECT_EQ(types.KindNames<Shape>(), (std::vector<std::string>{"Square", "Circle"}));

    EXPECT_EQ(types.CreateKind<Other>("Square"), nullptr) << "a kind belongs to its base";
    EXPECT_TRUE(types.KindNames<Other>().empty());
    // The name is already held by another class under this base, which throws, while repeating the
    // identical pair did not. The outer parentheses keep the template's comma from splitting the
    // macro's arguments.
    EXPECT_THROW((types.RegisterKind<Shape, Circle>("Square")), std::logic_error);
    types.RegisterKind<Other, OtherSquare>("Square");
    EXPECT_NE(types.CreateKind<Other>("Square"), nullptr) << "the same name under another base";
}
}  // namespace
