#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <stdexcept>
#include <variant>

// The key-value store beneath the preferences: a flat map from a text key to
// a typed value, held in memory and kept in one JSON document on disk.
//
// The file is read once by load(). Every change updates the memory copy at
// once and then replaces the file atomically (write to a temporary file,
// rename over the old one), owner-only (0600). Each value keeps its kind
// exactly across a reload: a 64-bit integer, a double (including
// non-finite ones), a boolean, a text or a list of texts.
//
// A file that cannot be read as such a document is never overwritten: it is
// logged, renamed aside (keptAsidePath()) and the store starts empty. A
// document with some unreadable entries is renamed aside as well, but the
// entries that read correctly are kept and written to a new file at once;
// each dropped entry is logged by its key.
class KvStore {
public:
    using Value = std::variant<qint64, double, bool, QString, QStringList>;
    enum class Kind { Int, Double, Bool, String, StringList };

    static Kind kindOf(const Value& value);
    static QString kindName(Kind kind);

    explicit KvStore(QString path);

    // Reads the file; a missing file gives an empty store.
    void load();

    const QString& path() const { return _path; }
    // The name the damaged file was renamed to during load(), or empty.
    const QString& keptAsidePath() const { return _keptAside; }

    bool contains(const QString& key) const;
    std::optional<Value> value(const QString& key) const;
    QStringList keys() const;

    // Typed reads: none when the key is absent; a value of another kind
    // throws KVTypeError.
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    // Change the memory copy, then write the file. True when the file now
    // holds the change (or nothing needed writing).
    bool set(const QString& key, Value value);
    bool remove(const QString& key);

private:
    template <typename T>
    std::optional<T> get(const QString& key, Kind kind) const;
    bool persist();
    // Renames the file aside; the values read so far are kept or dropped.
    void setAside(const QString& reason, bool keepValues = false);

    QString _path;
    std::map<QString, Value> _values;
    // False when the file on disk must not be replaced (it could not be read
    // and could not be moved aside).
    bool _writable = true;
    QString _keptAside;
};

// A value was read as a kind other than the one stored under its key.
class KVTypeError : public std::runtime_error {
public:
    KVTypeError(const QString& key, KvStore::Kind wanted, KvStore::Kind stored);

    const QString& key() const { return _key; }

private:
    QString _key;
};
