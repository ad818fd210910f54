#pragma once
// An entity inside a status text: its Id and its start and end positions.

#include <vector>

#include "SEntity.h"

class STwitterInlineEntity : public SEntity {
    OBJECT_CLASS(STwitterInlineEntity, SEntity)
public:
    void fillWithElement(const SJSON* element) override;
    const std::optional<SJSON>& indices() const { return indices_; }
    void setIndices(std::optional<SJSON> v) { indices_ = std::move(v); }

private:
    std::optional<SJSON> indices_;
};
