#pragma once
// File names between the system and the program's strings. A Linux file name
// is bytes, not text: one that is not valid UTF-8 must still open. Its valid
// runs are decoded as UTF-8 and every other byte b becomes the lone surrogate
// U+DC00 + b, which no decoded name contains, so that the bytes come back
// exactly (and show as a replacement character wherever the name is shown).

#include <QByteArray>
#include <QString>
#include <QStringList>

QString FileNameFromBytes(const QByteArray &bytes);
QByteArray FileNameBytes(const QString &name);

// The program's command line, as main() left it for the modules: names
// decoded as above. Before main() set it, the toolkit's arguments.
void SetProgramArguments(const QStringList &arguments);
QStringList ProgramArguments();
