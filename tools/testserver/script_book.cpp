/*
 * Keeps a queue of scripts per path, whose front answers until it is used up.
 */
#include "script_book.h"

void ScriptBook::add(Script script) {
    const QString path = script.path;
    _scripts[path].push_back(std::move(script));
}

std::optional<Script> ScriptBook::take(const QString& path) {
    auto it = _scripts.find(path);
    if (it == _scripts.end() || it->empty()) return std::nullopt;
    Script& front = it->front();
    Script taken = front;
    // Times 2 drops to 1, then to 0 and the script goes; without times it stays.
    if (front.times && --*front.times == 0) {
        it->pop_front();
        if (it->empty()) _scripts.erase(it);
    }
    return taken;
}

void ScriptBook::clear() { _scripts.clear(); }
