#pragma once

#include <vector>

#include "core/Singleton.h"
#include "level/LevelData.h"
#include "level/Pool_Procedural.h"

// The scene's section library: the start and end section of every level and named pools.
class ProceduralPool : public Component {
public:
    static Ref<ProceduralPool> Instance() { return FindInstance(_instance); }

    std::vector<Pool_Procedural> Pools;
    // These two hide Component::Start by name only; the engine calls the hook through the base.
    TemplateRef Start;
    TemplateRef End;

    TemplateRef GetStart() const { return Start; }
    TemplateRef GetLevelEnd() const { return End; }
    std::vector<TemplateRef> GetPool(PoolName poolData) const;
    std::vector<TemplateRef> GetPool(const std::vector<PoolName>& poolData) const;
    std::vector<TemplateRef> GetFinalPool(const LevelData& levelData) const;

    void Fields(FieldVisitor& visit) override {
        visit("Pools", Pools);
        visit("Start", Start);
        visit("End", End);
    }

private:
    static inline Ref<ProceduralPool> _instance;
};
