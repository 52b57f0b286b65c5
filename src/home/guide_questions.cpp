/*
 * Serves help questions from a JSON file or from the table filled from it. loadQuestions compares
 * the stored marker with that of the chosen file: on a match it queries the table, otherwise it
 * parses the file, saves the questions and then the marker. Markers are fixed texts, not computed
 * from the file, so new file contents reach an already filled table only when the marker changes
 * too. Switching between the two files also changes the marker and causes a new copy.
 */
#include "home/guide_questions.h"

#include <QFile>

#include "bean/common_question.h"
#include "bean/json_utils.h"
#include "core/kv/kv.h"
#include "core/locale/language_manager.h"
#include "database/common_question_dao.h"
#include "utils/logger.h"

namespace guide_questions {

QuestionsFile questionsFileForLanguage(const QString& languageCode) {
    if (languageCode == QLatin1String("zh"))
        return {QStringLiteral(":/assets/configs/common_questions.json"),
                QStringLiteral("9b1fc0b0dba5e0c1ca2ff9b0ead04ba4")};
    return {QStringLiteral(":/assets/configs/common_questions_en.json"),
            QStringLiteral("4d7e2a90c3b14f6e8a05d1c9b27f3e61")};
}

QuestionsFile currentQuestionsFile() {
    return questionsFileForLanguage(LanguageManager::getCurrentLocaleNoneNull().languageCode);
}

std::optional<QuestionList> _loadJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logger::logd(QStringLiteral("guide: cannot read the questions file ") + path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    // Tested before parsing, so a blank file gives none without a log entry about bad JSON.
    if (text.trimmed().isEmpty()) return std::nullopt;
    nlohmann::ordered_json list;
    try {
        list = nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size());
    } catch (const nlohmann::ordered_json::exception& e) {
        logger::logd(QStringLiteral("guide: the questions file is not JSON: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    if (!list.is_array()) {
        logger::logd(QStringLiteral("guide: the questions file is not a list"));
        return std::nullopt;
    }
    QuestionList out;
    for (const auto& element : list) {
        try {
            if (std::optional<CommonQuestion> q = CommonQuestion::fromJson(element))
                out.append(std::make_shared<CommonQuestion>(std::move(*q)));
        } catch (const std::exception& e) {
            logger::logd(QStringLiteral("guide: reading stops at an unreadable question: ") + QString::fromUtf8(e.what()));
            // Leaves the loop but keeps what was read: if the third of five elements throws, at
            // most the first two are returned.
            break;
        }
    }
    return out;
}

QuestionList loadQuestions(const QString& keyword, const QuestionsFile& file) {
    const CommonQuestionDao dao;
    const QString markerKey = QString::fromLatin1(kMarkerKey);
    if (KV::getSysString(markerKey) == file.marker) return keyword.isEmpty() ? dao.listAll() : dao.search(keyword);
    std::optional<QuestionList> questions = _loadJson(file.path);
    if (!questions) return {};
    dao.saveAll(*questions, true);
    // Stored after the rows: if saveAll throws, the old marker stays and the next call copies the
    // file again.
    KV::saveSysString(markerKey, file.marker);
    return *questions;
}

}  // namespace guide_questions
