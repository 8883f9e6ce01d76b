#pragma once
// Songs of the song database: one row of table "song" with its statistics, and one row of
// table "songEx".
#include <map>
#include <string>

// One song; the texts are wide.
struct tSongInfo {
  tSongInfo()
      : song_id(-1),
        LType(0),
        mucspeed(0),
        spare(0),
        lrbc(0),
        singertype(0),
        WmaSize(0),
        DatSize(0),
        subType(0),
        State(0),
        Recommend(0),
        DownWmaSize(0),
        DownDatSize(0),
        topscore(0) {}

  int song_id;
  std::wstring sSongTitle;
  std::wstring sPYTitle;
  std::wstring sSinger;
  std::wstring sPYSinger;
  int LType;
  int mucspeed;
  int spare;  // carried, never stored
  int lrbc;
  int singertype;
  std::wstring WmaName;
  std::wstring WmaAddress;
  std::wstring WmaMD5;
  double WmaSize;
  std::wstring DatName;
  std::wstring DatAddress;
  std::wstring DatMD5;
  double DatSize;
  int subType;
  int State;  // 0 not downloaded, 1000 complete, in between unfinished; -1 from the list
  int Recommend;
  double DownWmaSize;
  double DownDatSize;
  int topscore;  // as readers report it: the stored value / 10
  std::wstring topsingername;
};

// One row of table "songEx".
struct tSongExInfo {
  int song_id = -1;
  int dayclicknum = 0;
  int weekclicknum = 0;
  int monthclicknum = 0;
  int totalclicknum = 0;
  int topscore = 0;  // ten times the reported score
  int topidx = 0;    // 0: no best singer
  std::wstring topsingername;
};

typedef std::map<int, tSongInfo> tSongInfoMap;
typedef std::map<int, tSongExInfo> tSongExInfoMap;
