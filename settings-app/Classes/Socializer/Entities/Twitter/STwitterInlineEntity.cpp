/*
 * Reads an inline entity's Id and keeps a copy of its indices if they are an array.
 */
#include "STwitterInlineEntity.h"

void STwitterInlineEntity::fillWithElement(const SJSON* element) {
    SEntity::fillWithElement(element);
    setId(aStrValue(element, "id_str"));
    const SJSON* list = aVariantValue(element, "indices");
    indices_ = list && list->is_array() ? std::optional<SJSON>(*list) : std::nullopt;
}
