/*
 * Turns the English message of a refusal into Chinese by looking it up in fixed tables, with
 * patterns for waiting times and for things not found. localizeRefusal() checks the reply and the
 * client's language, takes "em" out of the JSON body and hands it to toChinese(), which tries the
 * whole text first and then its sentences, through sentenceToChinese(). A text nobody knows comes
 * back unchanged, and the callers compare input and output to see whether anything was translated.
 * The tables are built at their first use and only read afterwards.
 */
#include "server_texts.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <nlohmann/json.hpp>

#include "server_reply.h"
#include "server_request.h"

namespace {

// Keys are compared exactly, punctuation and letter case included, and carry no closing full stop.
// A message reworded where it is raised needs the same change here, or the client gets it in
// English.
const QHash<QString, QString>& sentences() {
    // Static, so that the reference returned, and the iterators the lookups take from it, outlive
    // the call.
    static const QHash<QString, QString> kTexts = {
        {QStringLiteral("Please enter a correct email address or phone number"), QStringLiteral("请输入正确的邮箱或手机号")},
        {QStringLiteral("Wrong account or password"), QStringLiteral("账号或密码错误")},
        {QStringLiteral("Wrong password"), QStringLiteral("密码错误")},
        {QStringLiteral("Wrong verification code"), QStringLiteral("验证码错误")},
        {QStringLiteral("The verification code has expired, please ask for a new one"),
         QStringLiteral("验证码已过期，请重新获取")},
        {QStringLiteral("Wrong verification code; it has been tried too often, please ask for a new one"),
         QStringLiteral("验证码错误次数过多，请重新获取")},
        {QStringLiteral("Too many wrong verification codes"), QStringLiteral("验证码错误次数过多")},
        {QStringLiteral("Too many wrong passwords"), QStringLiteral("密码错误次数过多")},
        {QStringLiteral("Too many wrong invitation codes"), QStringLiteral("邀请码错误次数过多")},
        {QStringLiteral("Too many verification codes were asked for"), QStringLiteral("获取验证码过于频繁")},
        {QStringLiteral("This account is already registered"), QStringLiteral("该账号已注册")},
        {QStringLiteral("This account is bound to another user"), QStringLiteral("该账号已绑定其他用户")},
        {QStringLiteral("This account was not registered with WeChat"), QStringLiteral("该账号不是通过微信注册的")},
        {QStringLiteral("The WeChat authorization has expired or was already used, please try again"),
         QStringLiteral("微信授权已过期或已使用，请重试")},
        {QStringLiteral("This server gives WeChat codes only through its QR sign-in page"),
         QStringLiteral("本服务器只通过扫码登录页面提供微信授权")},
        {QStringLiteral("The invitation code is not valid or has expired"), QStringLiteral("邀请码无效或已过期")},
        {QStringLiteral("Not a member of this book"), QStringLiteral("你不是该账本的成员")},
        {QStringLiteral("The book is not one of the user's"), QStringLiteral("该账本不属于当前用户")},
        {QStringLiteral("This member cannot be removed"), QStringLiteral("无法移除该成员")},
        {QStringLiteral("Only the book's owner may move its bills"), QStringLiteral("只有账本创建者才能移动账单")},
        {QStringLiteral("Only the book's owner may invite"), QStringLiteral("只有账本创建者才能邀请成员")},
        {QStringLiteral("Only the book's owner may delete it"), QStringLiteral("只有账本创建者才能删除账本")},
        {QStringLiteral("Only the book's owner may clear it"), QStringLiteral("只有账本创建者才能清空账本")},
        {QStringLiteral("Only the book's owner may change its settings"), QStringLiteral("只有账本创建者才能修改账本设置")},
        {QStringLiteral("Only the book's owner may change it"), QStringLiteral("只有账本创建者才能修改账本")},
        {QStringLiteral("The default book cannot be hidden, shared or deleted"),
         QStringLiteral("默认账本不能隐藏、共享或删除")},
        {QStringLiteral("The default category cannot be deleted"), QStringLiteral("默认分类不能删除")},
        {QStringLiteral("A category of this name already exists"), QStringLiteral("已存在同名分类")},
        {QStringLiteral("Others' bills are still in this category"), QStringLiteral("该分类下还有其他成员的账单")},
        {QStringLiteral("Choose a new category for the bills of this category"),
         QStringLiteral("请为该分类下的账单选择新的分类")},
        {QStringLiteral("This platform's files cannot be imported"), QStringLiteral("暂不支持导入该平台的文件")},
        {QStringLiteral("The file holds no bills"), QStringLiteral("文件中没有账单")},
        {QStringLiteral("The file is larger than 20 MB"), QStringLiteral("文件不能超过20MB")},
        {QStringLiteral("The pack is damaged"), QStringLiteral("导入文件已损坏")},
        {QStringLiteral("The server is reading other files now; try again in a minute"),
         QStringLiteral("服务器正在读取其他文件，请一分钟后再试")},
        {QStringLiteral("A file of yours is being read; wait for its answer"),
         QStringLiteral("你的文件正在读取中，请等待结果")},
        {QStringLiteral("Please try again in 1 second"), QStringLiteral("请1秒后再试")},
    };
    return kTexts;
}

// What "<thing> not found" names.
const QHash<QString, QString>& things() {
    // The key is the whole text before " not found", which is why "parent category" and "new
    // category" have entries beside "category".
    static const QHash<QString, QString> kThings = {
        {QStringLiteral("account"), QStringLiteral("账号")},
        {QStringLiteral("user"), QStringLiteral("用户")},
        {QStringLiteral("asset"), QStringLiteral("资产")},
        {QStringLiteral("book"), QStringLiteral("账本")},
        {QStringLiteral("card"), QStringLiteral("卡片")},
        {QStringLiteral("category"), QStringLiteral("分类")},
        {QStringLiteral("parent category"), QStringLiteral("父分类")},
        {QStringLiteral("new category"), QStringLiteral("新分类")},
        {QStringLiteral("installment"), QStringLiteral("分期")},
        {QStringLiteral("login record"), QStringLiteral("登录记录")},
        {QStringLiteral("uploaded file"), QStringLiteral("上传的文件")},
        {QStringLiteral("pack"), QStringLiteral("导入文件")},
    };
    return kThings;
}

// Tries the exact table first, then the two patterns. Returning the sentence itself is how it
// reports that it has no translation.
QString sentenceToChinese(const QString& sentence) {
    const auto known = sentences().constFind(sentence);
    if (known != sentences().cend()) return *known;
    // Only the plural forms match here; "Please try again in 1 second" is found in the table
    // above, before this pattern is reached.
    static const QRegularExpression kWait(QStringLiteral("^Please try again in (\\d+) (seconds|minutes)$"));
    const QRegularExpressionMatch wait = kWait.match(sentence);
    // The digits are copied as text, never converted to a number: "Please try again in 5 minutes"
    // becomes "请5分钟后再试".
    if (wait.hasMatch())
        return (wait.captured(2) == QLatin1String("seconds") ? QStringLiteral("请%1秒后再试") : QStringLiteral("请%1分钟后再试"))
            .arg(wait.captured(1));
    static const QString kNotFound = QStringLiteral(" not found");
    if (sentence.endsWith(kNotFound)) {
        // Cuts the 10 characters of " not found" off the end: "book not found" leaves "book",
        // which gives "账本不存在". An unlisted thing falls through and stays English.
        const auto thing = things().constFind(sentence.chopped(kNotFound.size()));
        if (thing != things().cend()) return *thing + QStringLiteral("不存在");
    }
    return sentence;
}

}  // namespace

// Matches by prefix, so "zh", "zh-CN" and " ZH_tw" all count as Chinese, and an empty value does
// not.
bool ServerTexts::chinese(const ServerRequest& request) {
    return request.header(QStringLiteral("Clang")).trimmed().startsWith(QLatin1String("zh"), Qt::CaseInsensitive);
}

// "Wrong password. Please try again in 30 seconds" is no table entry as a whole; its two sentences
// are translated one by one and give "密码错误，请30秒后再试".
QString ServerTexts::toChinese(const QString& english) {
    const QString whole = sentenceToChinese(english);
    if (whole != english) return whole;
    QStringList parts = english.split(QStringLiteral(". "));
    // A single part is the whole text again, which was just tried.
    if (parts.size() < 2) return english;
    // The separator is removed from between the sentences only. A full stop at the very end would
    // stay on the last part and keep it from matching.
    for (QString& part : parts) part = sentenceToChinese(part);
    return parts.join(QStringLiteral("，"));
}

void ServerTexts::localizeRefusal(ServerReply& reply, const ServerRequest& request) {
    // A reply with `later` set does not hold its final answer yet, so its body is not looked at.
    if (!reply.refused || reply.later || !chinese(request)) return;
    // With exceptions switched off, malformed text gives a discarded value, which is no object and
    // so leaves the reply as it is. The ordered type keeps the envelope's fields in their order
    // when it is written again.
    nlohmann::ordered_json body = nlohmann::ordered_json::parse(reply.body.toStdString(), nullptr, false);
    if (!body.is_object()) return;
    const auto em = body.find("em");
    if (em == body.end() || !em->is_string()) return;
    // A copy, because the comparison below needs the English text apart from the JSON value that
    // is overwritten.
    const QString english = QString::fromStdString(em->get<std::string>());
    const QString chinese = toChinese(english);
    // Without a translation the body keeps its exact bytes instead of being serialized anew.
    if (chinese == english) return;
    *em = chinese.toStdString();
    reply.body = QByteArray::fromStdString(body.dump());
}
