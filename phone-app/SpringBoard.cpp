/*
 * Holds the SpringBoard class's registration with the object runtime.
 */
#include "SpringBoard.h"

REGISTER_OBJECT_CLASS(SpringBoard)
