/*
 * Converts file names between raw bytes and QString so that any byte sequence comes back
 * unchanged. FileNameFromBytes decodes the valid UTF-8 that Utf8At finds and maps each other byte
 * b to the lone unit 0xDC00 + b. FileNameBytes writes units 0xDC80..0xDCFF back as single bytes
 * and encodes the rest as UTF-8. ProgramArguments returns the list SetProgramArguments stored,
 * once there is one.
 */
#include "framework/VxFileNames.h"

#include <QCoreApplication>
#include <optional>

namespace {

// The length of the valid UTF-8 sequence at bytes[i] and its code point, or
// nothing (overlong forms, surrogates and values past U+10FFFF are invalid).
std::optional<std::pair<qsizetype, char32_t>> Utf8At(const QByteArray &bytes, qsizetype i) {
  const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(i);
  qsizetype length = 0;
  char32_t value = 0, minimum = 0;
  // A byte below 0x80, such as 0x41, is a whole sequence on its own: {1, U+0041}.
  if (lead < 0x80) return std::pair{qsizetype{1}, char32_t{lead}};
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (i + length > bytes.size()) return std::nullopt;
  for (qsizetype k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
    value = value << 6 | (byte(i + k) & 0x3F);
  }
  // C0 80 shows the overlong case: the lead leaves 0, the continuation adds 0, and 0 is below the
  // minimum 0x80, so the pair is refused.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return std::nullopt;
  return std::pair{length, value};
}

QStringList &StoredArguments() {
  static QStringList arguments;
  return arguments;
}

bool ArgumentsSet = false;

}  // namespace

QString FileNameFromBytes(const QByteArray &bytes) {
  QString name;
  name.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size();) {
    if (const auto sequence = Utf8At(bytes, i)) {
      const char32_t value = sequence->second;
      name.append(QString::fromUcs4(&value, 1));
      i += sequence->first;
    } else {
      // Only bytes 0x80..0xFF get here, because lower ones always decode, so the unit falls in
      // 0xDC80..0xDCFF. The next byte is then tried as a new lead.
      name.append(QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i]))));
      ++i;
    }
  }
  return name;
}

QByteArray FileNameBytes(const QString &name) {
  QByteArray bytes;
  bytes.reserve(name.size());
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t unit = name[i].unicode();
    const bool pairStart = QChar::isHighSurrogate(unit) && i + 1 < name.size() &&
                           QChar::isLowSurrogate(name[i + 1].unicode());
    if (unit >= 0xDC80 && unit <= 0xDCFF) {
      bytes.append(static_cast<char>(unit - 0xDC00));
    } else if (pairStart) {
      bytes.append(name.mid(i, 2).toUtf8());
      ++i;
    } else {
      bytes.append(QString(QChar(unit)).toUtf8());
    }
  }
  return bytes;
}

void SetProgramArguments(const QStringList &arguments) {
  StoredArguments() = arguments;
  ArgumentsSet = true;
}

QStringList ProgramArguments() {
  return ArgumentsSet ? StoredArguments() : QCoreApplication::arguments();
}
