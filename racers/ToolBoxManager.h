#pragma once

#include <vector>

#include "core/Singleton.h"

// Holds three groups of scene objects set in the scene; it has no behaviour of its own.
class ToolBoxManager : public Component {
public:
    static Ref<ToolBoxManager> Instance() { return FindInstance(_instance); }

    std::vector<Ref<GameObject>> Buttons1;
    std::vector<Ref<GameObject>> Buttons2;
    std::vector<Ref<GameObject>> Buttons3;

    void Fields(FieldVisitor& visit) override {
        visit("Buttons1", Buttons1);
        visit("Buttons2", Buttons2);
        visit("Buttons3", Buttons3);
    }

private:
    static inline Ref<ToolBoxManager> _instance;
};
