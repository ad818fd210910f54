#pragma once
// The number being dialled, as a model.

#include <string>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class DialingOptions : public Object {
    OBJECT_CLASS(DialingOptions, Object)
public:
    std::string dialedNumber;
};
