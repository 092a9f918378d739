/*
 * Passes the label's fields to a visitor, each under its name.
 */
#include "platform/ui/Text.h"

void Text::Fields(FieldVisitor& visit) {
    visit("text", text);
    visit("fontSize", fontSize);
    visit("color", color);
    visit("alignment", alignment);
    visit("bold", bold);
}
