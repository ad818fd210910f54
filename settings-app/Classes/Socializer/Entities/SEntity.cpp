/*
 * Archives an entity's Id, describes the entity and compares it with others by Id; the service
 * number is neither archived nor compared.
 */
#include "SEntity.h"

#include <cstdio>

void SEntity::initWithCoder(NSKeyedUnarchiver& coder) { identifier = coder.decodeString("Id"); }

void SEntity::encodeWithCoder(NSKeyedArchiver& coder) const { coder.encodeString(identifier, "Id"); }

std::string SEntity::description() const {
    return "Entity [" + std::to_string(serviceId) + "]: " + className();
}

// The class test runs one way: a plain SUser with Id "7" equals an SFBUser with Id "7", but not
// the reverse.
bool SEntity::isEqual(const Object* other) const {
    auto entity = dynamic_cast<const SEntity*>(other);
    if (!entity || !other->isKindOfClass(getClass()) || !identifier || !entity->identifier)
        return false;
    return *identifier == *entity->identifier;
}

NSComparisonResult SEntity::compare(const SEntity& other) const {
    if (!identifier || !other.identifier) {
        // At least one Id is absent here, so equal flags mean that both are.
        if (identifier.has_value() == other.identifier.has_value())
            return NSOrderedSame;
        return identifier ? NSOrderedDescending : NSOrderedAscending;
    }
    const int c = identifier->compare(*other.identifier);
    return c < 0 ? NSOrderedAscending : c > 0 ? NSOrderedDescending : NSOrderedSame;
}
