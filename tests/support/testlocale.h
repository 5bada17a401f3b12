#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace wemtest {

// The environment of a child program that runs in the locale `name`: LC_ALL set to it.
// A locale in another encoding than UTF-8 ("ru_RU.KOI8-R": the language's source and the
// charmap, as localedef takes them), which a machine seldom has, is made with localedef
// into a folder of the test program's own, once, and LOCPATH leads there. False, with
// why, when it cannot be made.
bool localeEnvironment(const QString &name, QProcessEnvironment *environment, QString *why);

} // namespace wemtest
