/*
 * Builds the dialog format lists of a format registry from the table that derived classes expose
 * through Count and FormatInfo, and finds entries in such lists by identifier or by file
 * extension. FilterText turns a list into the pipe-separated filter string of a file dialog. The
 * default file-info and thumbnail hooks report failure.
 */
#include "documents/VxFileFormats.h"

#include <QFileInfo>
#include <QStringList>

#include "framework/VxText.h"

bool TVxFileFormats::GetFileInfo(const QString &, std::unique_ptr<TVxFileInfo> &) const {
  return false;
}

bool TVxFileFormats::CreateThumbnail(const QString &, int32_t, int32_t,
                                     std::unique_ptr<TVxThumbnail> &) const {
  return false;
}

// Walks indices 0 .. Count() - 1 and skips any index for which FormatInfo returns null, so the
// list can be shorter than Count().
void TVxFileFormats::GetWritableFormats(TVxFileFormatArray &formats) const {
  formats.clear();
  for (int32_t i = 0; i < Count(); ++i)
    if (const TVxFileFormatInfo *info = FormatInfo(i)) formats.push_back(*info);
}

void TVxFileFormats::GetOpenFormats(TVxFileFormatArray &formats) const {
  formats.clear();
  QStringList masks;
  // The masks are gathered in the same pass, so the combined entry covers exactly the entries
  // copied above it.
  for (int32_t i = 0; i < Count(); ++i) {
    if (const TVxFileFormatInfo *info = FormatInfo(i)) {
      formats.push_back(*info);
      masks << info->Mask;
    }
  }
  // Joining with ';' keeps the combined mask in the same form as a single entry's Mask, so
  // IndexOfExtension can split it like any other.
  formats.push_back({0, Text(146), masks.join(u';'), {}});
  formats.push_back({0, Text(147), QStringLiteral("*.*"), {}});
}

int32_t TVxFileFormats::IndexOfId(int32_t id) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TVxFileFormatInfo *info = FormatInfo(i);
    if (info && info->Identifier == id) return i;
  }
  return -1;
}

int32_t TVxFileFormats::IndexOfFormat(const TVxFileFormatArray &formats, int32_t id) {
  for (size_t i = 0; i < formats.size(); ++i)
    if (formats[i].Identifier == id) return static_cast<int32_t>(i);
  return -1;
}

int32_t TVxFileFormats::IndexOfExtension(const TVxFileFormatArray &formats, const QString &name) {
  // The suffix is taken after the last dot, so "a.b.JPG" gives "JPG", and the mask "*.JPG" matches
  // "*.jpg" because the compare ignores case.
  const QString suffix = QFileInfo(name).suffix();
  if (suffix.isEmpty()) return -1;
  // Masks are compared as whole strings, so the catch-all "*.*" entry never matches a real suffix.
  const QString mask = QStringLiteral("*.") + suffix;
  for (size_t i = 0; i < formats.size(); ++i)
    for (const QString &known : formats[i].Mask.split(u';'))
      if (known.compare(mask, Qt::CaseInsensitive) == 0) return static_cast<int32_t>(i);
  return -1;
}

QString TVxFileFormats::FilterText(const TVxFileFormatArray &formats) {
  QStringList parts;
  for (const TVxFileFormatInfo &info : formats)
    parts << info.Description + QStringLiteral(" (") + info.Mask + QStringLiteral(")|") + info.Mask;
  return parts.join(u'|');
}
