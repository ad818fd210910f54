#pragma once
// The root of the social entities: posts, users and the parts of a status.
//
// Every entity knows the service it came from (1000 Facebook, 1001 Twitter,
// 0 unset) and that service's own Id. Entities are filled from one parsed
// JSON element; a missing or wrongly typed member leaves its field absent.
//
// Equality: the other object is of the receiver's class or derived from it
// and both Ids are present and equal; an entity without an Id equals
// nothing, itself included. Order (compare): the Ids as plain texts, an
// entity without an Id before every entity with one, so sorting is a strict
// weak order.

#include <cstdint>
#include <optional>
#include <string>

#include "SHelperFunctions.h"
#include "foundation/NSKeyedArchiver.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

enum NSComparisonResult { NSOrderedAscending = -1, NSOrderedSame = 0, NSOrderedDescending = 1 };

inline constexpr int32_t kFacebookServiceIdentifier = 1000;
inline constexpr int32_t kTwitterServiceIdentifier = 1001;

class SEntity : public Object, public NSCoding {
    OBJECT_CLASS(SEntity, Object)
public:
    SEntity() = default;

    // A new entity of class T for the service, filled from the element.
    template <class T>
    static Ref<T> createEntity(int32_t serviceId, const SJSON* element) {
        Ref<T> entity = make<T>();
        entity->setSocialServiceId(serviceId);
        entity->fillWithElement(element);
        return entity;
    }
    template <class T>
    static Ref<T> createEntity(int32_t serviceId) {
        return createEntity<T>(serviceId, nullptr);
    }

    // Reads the archived fields; the base part first.
    virtual void initWithCoder(NSKeyedUnarchiver& coder);
    void encodeWithCoder(NSKeyedArchiver& coder) const override;
    virtual std::string description() const;
    bool isEqual(const Object* other) const;
    NSComparisonResult compare(const SEntity& other) const;
    virtual void fillWithElement(const SJSON* element) {}

    int32_t socialServiceId() const { return serviceId; }
    void setSocialServiceId(int32_t value) { serviceId = value; }
    const std::optional<std::string>& Id() const { return identifier; }
    void setId(std::optional<std::string> value) { identifier = std::move(value); }

private:
    int32_t serviceId = 0;
    std::optional<std::string> identifier;
};
