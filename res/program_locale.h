#pragma once

// Where a program's messages go: a terminal takes them in its locale's
// codeset, Qt takes UTF-8.
enum class MessageCodeset { Terminal, Utf8 };

// Takes the environment's locale for the whole program (setlocale(LC_ALL, "")),
// so that the system's reasons come in the user's language, and chooses the
// language of the messages as gettext would (MessageLanguagesFor), in the
// codeset that codeset says: for a terminal, the locale's; where the locale is
// not installed (setlocale fails, the system's reasons stay English), the
// codeset its name gives, else UTF-8. Call it at the start, before any thread
// loads a message; calling it again chooses anew.
void UseLocaleOfEnvironment(MessageCodeset codeset);
