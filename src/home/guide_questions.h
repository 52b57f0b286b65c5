#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class CommonQuestion;

// The questions of the help centre. They ship with the program as a
// questions file; the first time the help page opens with a given file, its
// questions are copied into "common_question", and from then on the page
// reads and searches the table. The marker of the file the table was last
// filled from is the device preference "common_question_md5".
namespace guide_questions {

using QuestionList = QList<std::shared_ptr<CommonQuestion>>;

// The device preference that holds the marker of the copied file.
inline constexpr const char* kMarkerKey = "common_question_md5";

// One questions file of the build with its marker.
struct QuestionsFile {
    QString path;
    QString marker;
};

// The questions file for the interface language: simplified Chinese for
// Chinese, English otherwise.
QuestionsFile questionsFileForLanguage(const QString& languageCode);
// The questions file of the current interface language.
QuestionsFile currentQuestionsFile();

// Reads a questions file: none when it is empty, cannot be read or is not a
// JSON list; elements without a title are skipped; an element that cannot be
// read ends the reading with the questions before it. Errors go to the
// debug log.
std::optional<QuestionList> _loadJson(const QString& path);

// The questions to show for a search text. When the stored marker is the
// file's, the table is read (searched for a non-empty text, else every row
// in stored order). Otherwise the table is filled from the file and the
// marker stored, and the whole file is the result (the text is not applied);
// an unreadable file gives an empty list and leaves table and marker alone.
// Throws DbError when the table cannot be read or written.
QuestionList loadQuestions(const QString& keyword, const QuestionsFile& file = currentQuestionsFile());

}  // namespace guide_questions
