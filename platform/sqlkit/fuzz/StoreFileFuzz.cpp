// Any bytes as the item database file: opened, checked and read as the item store does
// it (schema test, prepared statements, row reads by column name, the bag joins and the
// shop's pages), and written to in a transaction that is dropped. Every failure must
// arrive as an error; nothing may crash.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "sqlkit/sqlite3xx.h"
#include "support/TempDir.h"

namespace {

const char* const kItemColumns[] = {
    "item_id",     "item_name",      "item_title",    "item_gender",        "item_type",        "item_part",
    "money_type",  "item_coin",      "item_days",     "item_discount",      "item_expiry_date", "item_image",
    "item_status", "item_recommend", "item_vip",      "item_intro",         "item_sort",        "item_tags",
    "item_use",    "item_hit",       "item_add",      "item_RelevanceType", "item_RelevanceId", "item_hot",
    "item_auto",   "item_del",       "item_image_md5"};
const char* const kItemTypes[] = {"INTEGER", "TEXT",    "TEXT",    "INTEGER",  "INTEGER", "INTEGER", "INTEGER",
                                  "DOUBLE",  "INTEGER", "DOUBLE",  "DATETIME", "TEXT",    "INTEGER", "INTEGER",
                                  "INTEGER", "TEXT",    "INTEGER", "TEXT",     "INTEGER", "INTEGER", "INTEGER",
                                  "INTEGER", "INTEGER", "INTEGER", "INTEGER",  "INTEGER", "TEXT"};
const char* const kBagColumns[] = {"object_id", "item_id", "expire_day", "nums", "state", "used", "user_idx"};
const char* const kBagTypes[] = {"INTEGER", "INTEGER", "DATETIME", "INTEGER", "INTEGER", "INTEGER", "INTEGER"};

struct Table {
  const char* name;
  const char* const* columns;
  const char* const* types;
  int n;
};
const Table kTables[] = {{"item", kItemColumns, kItemTypes, 27}, {"bag", kBagColumns, kBagTypes, 7}};

// The fuzz process's own folder, removed with its content at exit.
struct Scratch {
  testsupport::TempDir folder{"vela-sql-fuzz"};
  std::string dir;
  Scratch() {
    if (!folder.ok()) std::abort();
    dir = folder.path();
  }
};

// Reads every field of the result as the stores do: by column name, by the stored type.
void readAll(const sqlite3xx::result& r) {
  for (size_t i = 0; i < r.size() && i < 64; ++i) {
    const sqlite3xx::tuple t = r[i];
    for (int c = 0;; ++c) {
      int type = 0;
      try {
        type = t.column_type(c);
      } catch (const sqlite3xx::sql_error&) {
        break;  // past the last column
      }
      try {
        if (type == 1) t.as_int(c);
        if (type == 2) t.as_double(c);
        if (type == 3) t.as_string(c);
        t.as_int(c);  // a blob or text read as a number is refused
      } catch (const std::invalid_argument&) {
      }
    }
  }
  for (const char* name : {"item_id", "item_title", "object_id", "item_coin"}) {
    try {
      r.column_number(name);
    } catch (const sqlite3xx::sql_error&) {
    }
  }
}

// One statement in its own transaction; an SQL error ends only that one.
template <class F>
void attempt(sqlite3xx::connection& c, const char* name, F&& body) {
  try {
    sqlite3xx::transaction tx(c, name);
    body(tx);
    tx.commit();
  } catch (const sqlite3xx::sql_error&) {
  } catch (const std::invalid_argument&) {
  }
}

void prepareTable(sqlite3xx::connection& c, const Table& t) {
  using sqlite3xx::prepare::treat_direct;
  const std::string name = t.name, key = t.columns[0];
  c.prepare(name + ".query", "SELECT * FROM " + name + " WHERE " + key + " = $1 ")("INTEGER", treat_direct);
  std::string list, values, sets;
  for (int i = 0; i < t.n; ++i) {
    list += (i ? ", " : "") + std::string(t.columns[i]);
    values += (i ? ", $" : "$") + std::to_string(i + 1);
    if (i) sets += (i > 1 ? ", " : "") + std::string(t.columns[i]) + "=$" + std::to_string(i);
  }
  sqlite3xx::prepare::declaration& insert =
      c.prepare(name + ".insert", "INSERT INTO " + name + "( " + list + " ) VALUES( " + values + ")");
  for (int i = 0; i < t.n; ++i) insert(t.types[i], treat_direct);
  c.prepare(name + ".update", "UPDATE " + name + " SET " + sets + " WHERE " + key + "=$" + std::to_string(t.n));
  c.prepare(name + ".delete", "DELETE FROM " + name + " WHERE " + key + "=$1 ")("INTEGER", treat_direct);
}

void bindRow(sqlite3xx::prepare::invocation& call, const Table& t, int key) {
  for (int i = 0; i < t.n; ++i) {
    const std::string type = t.types[i];
    if (i == 0)
      call.setparam(key, true);
    else if (type == "DOUBLE")
      call.setparam(2.5, true);
    else if (type == "INTEGER")
      call.setparam(i, true);
    else
      call.setparam(std::string("fuzz \xE4\xB8\xAD"), true);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scratch scratch;
  const std::string path = scratch.dir + "/storage.db";
  std::error_code ec;
  for (const char* end : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + end, ec);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

  std::unique_ptr<sqlite3xx::connection> c;
  try {
    c.reset(new sqlite3xx::connection(path));
  } catch (const sqlite3xx::sql_error&) {
    return 0;
  }

  // The schema test of opening.
  for (const Table& t : kTables) {
    attempt(*c, "query", [&](sqlite3xx::transaction& tx) {
      readAll(tx.exec(std::string("SELECT type, name, sql FROM sqlite_master WHERE name='") + t.name + "'"));
      readAll(tx.exec(std::string("PRAGMA table_info(") + t.name + ")"));
    });
  }
  bool prepared = true;
  for (const Table& t : kTables) {
    try {
      prepareTable(*c, t);
    } catch (const sqlite3xx::sql_error&) {
      prepared = false;
    }
  }

  // The reads of the item store.
  attempt(*c, "query_all_item", [&](sqlite3xx::transaction& tx) { readAll(tx.exec("SELECT * FROM item")); });
  if (prepared) {
    for (int id : {0, 1, 1001, -1}) {
      attempt(*c, "query_item_info",
              [&](sqlite3xx::transaction& tx) { readAll(tx.prepared("item.query").setparam(id, true).exec()); });
      attempt(*c, "query_bag_info",
              [&](sqlite3xx::transaction& tx) { readAll(tx.prepared("bag.query").setparam(id, true).exec()); });
    }
  }
  const std::string detail =
      "bag.*, item.item_part AS item_part, item.item_title AS item_title, item.item_image AS item_image, "
      "item.item_RelevanceType AS item_RelevanceType, item.item_del AS item_del, item.item_RelevanceId AS "
      "item_RelevanceId";
  const char* const reads[] = {
      "SELECT * FROM bag WHERE user_idx = 0",
      "SELECT COUNT(*) FROM bag WHERE user_idx=0",
      "SELECT bag.object_id FROM bag, item WHERE item.item_id=bag.item_id AND item.item_auto=1 AND bag.used=0 AND "
      "bag.user_idx=0",
      "SELECT item_id FROM bag WHERE object_id=1 AND state=0",
      "SELECT item_days FROM item WHERE item_id=1",
      "SELECT COUNT(*) FROM item WHERE item_id>1000 AND item_status=0 AND item_gender=1 AND item_type IN (SELECT id "
      "FROM item_type WHERE parentid=2) AND item_title LIKE '%a%'",
      "SELECT * FROM item WHERE item_id>1000 AND item_status=0 ORDER BY money_type ASC, item_coin DESC LIMIT 6 "
      "OFFSET 6",
      "SELECT * FROM item WHERE item_id>1000 AND item_status=0 ORDER BY item_expiry_date DESC",
  };
  for (const char* sql : reads) attempt(*c, "query", [&](sqlite3xx::transaction& tx) { readAll(tx.exec(sql)); });
  attempt(*c, "getBagDetail", [&](sqlite3xx::transaction& tx) {
    readAll(tx.exec("SELECT " + detail +
                    " FROM bag, item WHERE item.item_id=bag.item_id AND item.item_id>1000 AND bag.user_idx=0 AND "
                    "bag.state=0 ORDER BY item_add DESC LIMIT 6 OFFSET 0"));
  });

  // Writes as the catalogue import and the bag make them, then dropped.
  if (prepared) {
    try {
      sqlite3xx::transaction tx(*c, "batch_trans");
      for (const Table& t : kTables) {
        sqlite3xx::prepare::invocation insert = tx.prepared(std::string(t.name) + ".insert");
        bindRow(insert, t, 424242);
        insert.exec();
        sqlite3xx::prepare::invocation update = tx.prepared(std::string(t.name) + ".update");
        for (int i = 1; i < t.n; ++i) update.setparam(i, true);
        update.setparam(1, true).exec();
        tx.prepared(std::string(t.name) + ".delete").setparam(1, true).exec();
      }
      tx.abort();
    } catch (const sqlite3xx::sql_error&) {
    }
  }
  return 0;
}
