/*
 * Defines the lists and texts that constants.h declares extern, so the whole program shares one
 * copy of each. The lists are built during static initialization, so a static initializer in
 * another source file cannot rely on them being filled.
 */
#include "core/constants.h"

namespace nork {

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

// Lower case and without the dot: "M4A" or ".m4a" does not match until the caller converts it.
const QStringList audioExts{"m4a", "aac", "mp3", "wav", "aif", "aiff", "caf", "flac"};
const QStringList textExts{"txt", "md", "srt", "vtt"};
const QStringList wordExts{"doc", "docx", "rtf", "odt"};

const QString ownerName = QStringLiteral("Мирдан");
const QString defaultWho = QStringLiteral("Мирдан");
const QString generalTalk = QStringLiteral("Загальне обговорення");
const QString meetingSub = QStringLiteral("Задачі з нарад");
const QString audioPrefix = QStringLiteral("Аудіо · ");
// The line break at the end is part of the value, so a comparison has to include it.
const QString failedTranscriptText = QStringLiteral("Запис не вдалося розпізнати, аудіо збережено.\n");

}  // namespace nork
