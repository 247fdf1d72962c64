/*
 * Holds fixed tables, labels and colours as namespace-scope constants. They are set up at program
 * start, top to bottom within this file, so static initializers elsewhere must not rely on them
 * being ready.
 */
#include "app/constants.h"

namespace nork {

// Splits 0xRRGGBB by shifting: 0x17456A gives 23, 69, 106. Bits above the low 24 are dropped, so
// the colour is opaque.
QColor colorHex(quint32 hex) {
  return QColor::fromRgb((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
}

const QList<TaskState> taskStates{
    {"new", "Не почато", 0x64748B},
    {"progress", "В роботі", 0x17456A},
    {"blocked", "Заблоковано", 0xDC2626},
    {"done", "Виконано", 0x15803D},
};

const QList<MarkKind> markKinds{
    {"task", "Задача", "Alt+Super+1"},
    {"important", "Важливо", "Alt+Super+2"},
    {"question", "Питання", "Alt+Super+3"},
};

const QStringList MEET_KINDS{"Нарада", "Синхрон", "Виїзд"};

const QList<Workspace> workspaces{{"stev", "СТЕПОВИР"}, {"kalyn", "Калинник (kalyn)"}};

const QList<quint32> tagColors{0x17456A, 0x15803D, 0xD9822B, 0xDC2626,
                               0x7C4DBD, 0x16917C, 0xC2416B, 0x64748B};
const Tag unsplitTag{"unsplit", "Нерозділена", 0xDC2626};

// Lower case without the dot; a case-sensitive lookup of "MP3" or ".mp3" finds nothing.
const QStringList audioExts{"m4a", "aac", "mp3", "wav", "aif", "aiff", "caf", "flac"};
const QStringList textExts{"txt", "md", "srt", "vtt"};
const QStringList wordExts{"doc", "docx", "rtf", "odt"};

const QString ownerName = QStringLiteral("Мирдан");
const QString defaultWho = QStringLiteral("Мирдан");
const QString generalTalk = QStringLiteral("Загальне обговорення");
const QString meetingSub = QStringLiteral("Задачі з нарад");
// The trailing space is part of the prefix.
const QString audioPrefix = QStringLiteral("Аудіо · ");

// The tables above repeat some of these values as their own literals, so changing navy leaves the
// "progress" state as it was.
const QColor navy = colorHex(0x17456A);
const QColor navy2 = colorHex(0x1F5A88);
const QColor page = colorHex(0xEEF3F8);
const QColor ink = colorHex(0x0F172A);
const QColor ink2 = colorHex(0x475569);
const QColor muted = colorHex(0x64748B);
const QColor alarm = colorHex(0xDC2626);
const QColor amber = colorHex(0xD97706);
const QColor green = colorHex(0x15803D);

}  // namespace nork
