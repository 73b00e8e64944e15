#pragma once
#include "res/message_tables.h"

// The symbol tables the program's messages are encoded with, as the decoder
// sees them once prepared. The encoder scrambles them for storage.
MessageTables ChosenMessageTables();
