/*
 * Plays a scripted SQL server for tests. SqlScript keeps the rules, catalogue, login refusal and
 * record of calls under one mutex, and each ScriptedConnection that connect makes shares it
 * through a shared_ptr. A connection's execute records the statement, then answers from the first
 * live rule whose match text the statement contains, and keeps that rule's rows for fetch.
 * endSessions raises a counter, and a connection whose remembered count differs reports itself
 * lost.
 */
#include "platform/files/sql_scripted_connection.h"

namespace files {

class ScriptedConnection final : public SqlConnection {
 public:
  ScriptedConnection(std::shared_ptr<SqlScript> script, int session)
      : script_(std::move(script)), session_(session) {}

  bool takesManyRows() const override {
    const std::lock_guard lock(script_->lock_);
    return script_->manyRows_;
  }

  bool insertRows(std::string_view head, std::span<const std::string> rows) override {
    // Without multi-row support, or with no rows, nothing is sent and the caller gets false.
    if (!takesManyRows() || rows.empty()) return false;
    return execute(multiRowInsert(head, rows), {});
  }

  bool execute(std::string_view statement, std::span<SqlParam> params) override {
    // The previous statement's rows and cursor are dropped first, so a failed or lost statement
    // leaves nothing for fetch.
    clearFailure();
    rows_.clear();
    next_ = 0;
    // alive() takes the script's lock itself, so it must run before the lock below is taken. A
    // lost session fails before its statement is recorded.
    if (!alive()) return false;
    const std::lock_guard lock(script_->lock_);
    script_->calls_.push_back({std::string(statement), {params.begin(), params.end()}});
    for (SqlScript::Rule& rule : script_->rules_) {
      // A rule with times 0 is spent; a negative count never runs out. Only the first live match
      // answers: with a rule "SELECT" times 1 followed by a catch-all "", the first SELECT gets
      // the first rule and the second SELECT gets the catch-all.
      if (rule.times == 0 || statement.find(rule.match) == std::string_view::npos) continue;
      if (rule.times > 0) --rule.times;
      if (rule.error) {
        fail(rule.error->state, rule.error->text);
        return false;
      }
      rows_ = rule.rows;
      if (rule.warning) warn(rule.warning->state, rule.warning->text);
      std::size_t output = 0;
      for (SqlParam& param : params) {
        // Output values go to the output parameters in order. Extra outputs are ignored, and
        // output parameters beyond them keep their values.
        if (param.output && output < rule.outputs.size()) param.value = rule.outputs[output++];
      }
      return true;
    }
    // A statement that no rule matches is accepted with no rows.
    return true;
  }

  bool fetch(SqlRow& row) override {
    clearFailure();
    if (next_ >= rows_.size()) return false;
    row = rows_[next_++];
    return true;
  }

  std::optional<std::vector<SqlColumnInfo>> columns(std::string_view schema,
                                                    std::string_view table) override {
    if (!alive()) return std::nullopt;
    // The key joins schema and table with a dot, as the names given to setColumns do. An unknown
    // table gives an empty list, not nothing.
    const std::string name =
        schema.empty() ? std::string(table) : std::string(schema) + "." + std::string(table);
    const std::lock_guard lock(script_->lock_);
    const auto found = script_->tables_.find(name);
    if (found == script_->tables_.end()) return std::vector<SqlColumnInfo>{};
    return found->second;
  }

  bool alive() override {
    clearFailure();
    const std::lock_guard lock(script_->lock_);
    // Equal counts mean no endSessions() since this connection was made. After one, every call on
    // it fails with 08S01 for good, while new connections take the new count.
    if (session_ == script_->sessionsEnded_) return true;
    fail("08S01", "the connection has been lost");
    return false;
  }

  bool setAutoCommit(bool) override { return true; }
  bool commit() override { return true; }
  bool rollback() override { return true; }
  SqlBackend backend() const override { return script_->backend_; }
  std::string serverVersion() override { return script_->version_; }

 private:
  std::shared_ptr<SqlScript> script_;
  int session_;  // the script's endSessions() count when this connection was made
  std::vector<SqlRow> rows_;
  std::size_t next_ = 0;
};

void SqlScript::answer(Rule rule) {
  const std::lock_guard lock(lock_);
  rules_.push_back(std::move(rule));
}

void SqlScript::setColumns(const std::string& table, std::vector<SqlColumnInfo> columns) {
  const std::lock_guard lock(lock_);
  tables_[table] = std::move(columns);
}

void SqlScript::refuseLogin(std::optional<SqlError> error) {
  const std::lock_guard lock(lock_);
  loginError_ = std::move(error);
}

void SqlScript::takeManyRows(bool on) {
  const std::lock_guard guard(lock_);
  manyRows_ = on;
}

void SqlScript::endSessions() {
  const std::lock_guard guard(lock_);
  ++sessionsEnded_;
}

std::vector<SqlScript::Call> SqlScript::calls() const {
  const std::lock_guard lock(lock_);
  return calls_;
}

std::vector<std::string> SqlScript::statements() const {
  std::vector<std::string> texts;
  for (const Call& call : calls()) texts.push_back(call.statement);
  return texts;
}

void SqlScript::clearCalls() {
  const std::lock_guard lock(lock_);
  calls_.clear();
}

std::unique_ptr<SqlConnection> SqlScript::connect(const std::shared_ptr<SqlScript>& script,
                                                  SqlError& error) {
  int session = 0;
  {
    const std::lock_guard lock(script->lock_);
    // A refused login hands back a copy of the error. The refusal stays until refuseLogin is
    // called again.
    if (script->loginError_) {
      error = *script->loginError_;
      return nullptr;
    }
    session = script->sessionsEnded_;
  }
  return std::make_unique<ScriptedConnection>(script, session);
}

}  // namespace files
