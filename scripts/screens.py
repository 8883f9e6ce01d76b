#!/usr/bin/env python3
"""Walks the screens of two clients and the world, one picture per screen.

Run by scripts/screens after the build: starts the world (ports of its own) and two
clients of the built tree on virtual displays, logs both in, enters the lobby and its
tabs, makes a practice room that both enter, chats, sings a song while the other gives
a gift, leaves, and ends the world; writes one PNG per screen and index.html into the
output folder. With the scene "membership" as the fifth argument it walks instead a new
account's membership application in the owner's multi-user room (see membership()).
"""
import html
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ET

WIDTH, HEIGHT = 1024, 768


def area_of(window, parent):
    left, top, right, bottom = parent
    w, h = right - left, bottom - top
    for p in window.findall("Property"):
        if p.get("name") == "Area":
            v = [float(x) for x in re.sub(r"[{},]", " ", p.get("value")).split()]
            return (left + v[0] * w + v[1], top + v[2] * h + v[3], left + v[4] * w + v[5], top + v[6] * h + v[7])
    return parent


class Layouts:
    """Where a window of a layout lies on the 1024x768 main window."""

    # Layouts drawn inside another window: the stage's own windows lie on the stage form.
    INSIDE = {
        "LyricCtrl": ("FormStagePanel", "FormStagePanel"),
        "StageSongEffectInfoCtrl": ("FormStagePanel", "FormStagePanel"),
        "FormSingerScoreInfoPanel": ("FormStagePanel", "FormStagePanel"),
    }

    def __init__(self, folder):
        self.folder = folder

    def rect(self, layout, path):
        parent = (0.0, 0.0, float(WIDTH), float(HEIGHT))
        if layout in self.INSIDE:
            parent = self.rect(*self.INSIDE[layout])
        at = ET.parse(os.path.join(self.folder, layout + ".layout")).getroot()
        for name in path.split("/"):
            found = [w for w in at.findall("Window") if w.get("name") == name]
            if not found:
                raise KeyError(layout + ": " + path)
            at = found[0]
            parent = area_of(at, parent)
        return parent

    def centre(self, layout, path):
        l, t, r, b = self.rect(layout, path)
        return int(l + (r - l) / 2), int(t + (b - t) / 2)


class Client:
    def __init__(self, name, stage, user, out, xvfb, display=None):
        self.name = name
        self.out = out
        self.log = os.path.join(out, name + "-output.txt")
        screen = ["-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT), "-nolisten", "tcp"]
        if display:
            # A display number of the caller's choice.
            self.xvfb = subprocess.Popen([xvfb, display] + screen, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
            self.display = display
            time.sleep(2)
        else:
            fd_r, fd_w = os.pipe()
            self.xvfb = subprocess.Popen([xvfb, "-displayfd", str(fd_w)] + screen, pass_fds=(fd_w,),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(fd_w)
            number = b""
            while not number.endswith(b"\n"):
                chunk = os.read(fd_r, 16)
                if not chunk:
                    break
                number += chunk
            os.close(fd_r)
            self.display = ":" + number.decode().strip()
        # The program writes what it shows into this file on each GUI tick.
        self.shown = os.path.join(out, name + "-shown.txt")
        env = dict(os.environ, DISPLAY=self.display, LUMORA_USER_DATA=user, VELA_NULL_AUDIO="1",
                   VELA_SHOWN_WINDOWS=self.shown)
        self.program = subprocess.Popen([os.path.join(stage, "bin/release/lumora"), "-console"],
                                        cwd=os.path.join(stage, "bin/release"), env=env,
                                        stdout=open(self.log, "wb"), stderr=subprocess.STDOUT)

    def output(self):
        with open(self.log, "rb") as f:
            return f.read().decode("latin-1")

    def wait_for(self, text, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if text in self.output():
                return True
            if self.program.poll() is not None:
                return False
            time.sleep(0.3)
        return False

    def x(self, *args):
        subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=self.display), check=False)

    def click(self, xy, double=False):
        self.x("mousemove", str(xy[0]), str(xy[1]))
        time.sleep(0.2)
        if double:
            self.x("click", "--repeat", "2", "--delay", "120", "1")
        else:
            self.x("click", "1")
        time.sleep(0.4)

    def type(self, text):
        self.x("type", "--delay", "60", text)

    def key(self, name):
        self.x("key", name)

    def shot(self, file):
        subprocess.run(["import", "-display", self.display, "-window", "root", os.path.join(self.out, file)],
                       check=False)
        return self.windows()

    def wait_shown(self, window, seconds):
        """Waits until the program shows the top-level window of that name."""
        end = time.time() + seconds
        while time.time() < end:
            if any(name == window for name, _ in self.windows()):
                return True
            time.sleep(0.3)
        return False

    def windows(self):
        """The visible top-level windows: (name, (left, top, right, bottom)) in drawing order."""
        shown = []
        try:
            with open(self.shown, encoding="utf-8", errors="replace") as f:
                for line in f:
                    parts = line.split()
                    if len(parts) == 6 and parts[0] == "W":
                        shown.append((parts[1], tuple(float(v) for v in parts[2:])))
        except OSError:
            pass
        return shown

    def at(self, lay, layout, path):
        """The centre of a layout's window where the program shows its top window now."""
        l, t, r, b = lay.rect(layout, path)
        top = layout if layout not in lay.INSIDE else lay.INSIDE[layout][0]
        for name, rect in self.windows():
            if name.endswith(top):
                tl, tt, _, _ = lay.rect(top, top)
                l, r = l + rect[0] - tl, r + rect[0] - tl
                t, b = t + rect[1] - tt, b + rect[1] - tt
                break
        return int(l + (r - l) / 2), int(t + (b - t) / 2)

    def stop(self):
        if self.program.poll() is None:
            self.program.terminate()
            try:
                self.program.wait(20)
            except subprocess.TimeoutExpired:
                self.program.kill()
        self.xvfb.terminate()


def make_stage(built, stage, ports):
    """The built tree with the world's ports in its network configuration."""
    os.makedirs(os.path.join(stage, "media/Sonara"), exist_ok=True)
    # The program finds its media beside its own file: a link to it of this tree.
    programs = os.path.join(stage, "bin/release")
    os.makedirs(programs)
    for entry in os.listdir(os.path.join(built, "bin/release")):
        source = os.path.join(built, "bin/release", entry)
        if entry == "lumora":
            try:
                os.link(source, os.path.join(programs, entry))
            except OSError:
                shutil.copy2(source, os.path.join(programs, entry))
        else:
            os.symlink(source, os.path.join(programs, entry))
    for entry in os.listdir(os.path.join(built, "media")):
        if entry != "Sonara":
            os.symlink(os.path.join(built, "media", entry), os.path.join(stage, "media", entry))
    for entry in os.listdir(os.path.join(built, "media/Sonara")):
        if entry not in ("config", "userdata"):
            os.symlink(os.path.join(built, "media/Sonara", entry), os.path.join(stage, "media/Sonara", entry))
    shutil.copytree(os.path.join(built, "media/Sonara/config"), os.path.join(stage, "media/Sonara/config"))
    shutil.copytree(os.path.join(built, "media/Sonara/userdata"), os.path.join(stage, "media/Sonara/userdata"),
                    ignore=shutil.ignore_patterns("log"))
    path = os.path.join(stage, "media/Sonara/config/netconfig.xml")
    text = open(path, encoding="utf-8", errors="surrogateescape").read()
    for element, server in (("<Auth ", "auth"), ("<Lobbylist ", "channel list"), ("<RoomLogoSave ", "web")):
        at = text.find(element)
        if at >= 0:
            text = text[:at] + re.sub(r'Port="\d*"', 'Port="%d"' % ports[server], text[at:], count=1)
    text = text.replace("127.0.0.1:18080", "127.0.0.1:%d" % ports["web"])
    open(path, "w", encoding="utf-8", errors="surrogateescape").write(text)


def user_copy(stage, folder):
    shutil.copytree(os.path.join(stage, "media/Sonara/userdata"), folder, ignore=shutil.ignore_patterns("log"))
    os.makedirs(os.path.join(folder, "log"), exist_ok=True)


def register(port, account, nick, password):
    """Makes an account on the world's registration page, as a browser sends its form."""
    form = urllib.parse.urlencode({"account": account, "nick": nick, "password": password,
                                   "password2": password}).encode()
    with urllib.request.urlopen("http://127.0.0.1:%d/user/register" % port, form, timeout=10) as reply:
        if b"is ready" not in reply.read():
            sys.exit("screens: the world did not register " + account)


def membership(one, two, lay, shot, world_says, applicant):
    """The owner's room manager: a new account applies to join the owner's multi-user room,
    the owner accepts it on the application page, finds him on the member page and makes
    him a host; each step on both screens."""
    for c in (one, two):
        c.click(lay.centre("FormLobbyControlPanel", "FormLobbyControlPanel/Button1"))
        time.sleep(3)
        c.click(lay.centre("FormRoomlistPanel", "FormRoomlistPanel/HundredRoomlistCtrl/Item1"), double=True)
        if not c.wait_shown("FormRoomControlPanel", 60):
            sys.exit("screens: %s never entered the multi-user room" % c.name)
        time.sleep(4)
    shot(one, "one-m01-room.png", "the owner in his multi-user room")
    shot(two, "two-m01-room.png", "the new account in the same room, not a member")
    # The stage's member button applies for membership.
    two.click(two.at(lay, "FormStagePanel", "FormStagePanel/Button6"))
    world_says("applied for membership", 10)
    time.sleep(1)
    shot(two, "two-m02-applied.png", "after the stage's member button: the application's answer")
    one.click(lay.centre("FormRoomControlPanel", "FormRoomControlPanel/SheetCtrl/SheetButton3"))
    time.sleep(1)
    one.click(lay.centre("FormRoomControlPanel", "FormRoomControlPanel/SheetCtrl/Container/RoomManagerListCtrl/Button1"))
    if not one.wait_shown("FormRoomManagerPanel", 30):
        sys.exit("screens: the room manager did not open")
    time.sleep(1)

    def manager(path):
        return one.at(lay, "FormRoomManagerPanel", "FormRoomManagerPanel/" + path)

    # The application page loads its list with 刷新.
    one.click(manager("Radio3"))
    time.sleep(1)
    one.click(manager("MemberCheckCtrl/Button10"))
    time.sleep(2)
    shot(one, "one-m03-applications.png", "the room manager's application page (成员审核) after 刷新: the application")
    one.click(manager("MemberCheckCtrl/Item1/Check1"))
    one.click(manager("MemberCheckCtrl/Button3"))
    world_says("accepted", 10)
    time.sleep(2)
    shot(one, "one-m04-accepted.png", "the application page after 通过")
    shot(two, "two-m04-accepted.png", "the applicant's room after the acceptance")
    one.click(manager("Radio2"))
    time.sleep(2)
    shot(one, "one-m05-members.png", "the member page (成员管理) listing the new member")
    one.click(manager("MemberManagerCtrl/Edit1"))
    one.type(applicant)
    one.click(manager("MemberManagerCtrl/Button1"))
    time.sleep(1)
    one.click(manager("MemberManagerCtrl/Item1"))
    time.sleep(1)
    one.click(manager("MemberManagerCtrl/Button4"))
    time.sleep(1)
    shot(one, "one-m06-ask-role.png", "the question before making him a host (设为主持)")
    for name, _ in one.windows():
        if name.endswith("FormMsgBoxPanel"):
            one.click(one.at(lay, "FormMsgBoxPanel", "FormMsgBoxPanel/ButtonOK"))
    world_says("given role", 10)
    time.sleep(2)
    shot(one, "one-m07-role.png", "the member page with his new role")
    shot(two, "two-m07-role.png", "the new host's room after the role change")


def main():
    built, layouts_dir, out, xvfb = (os.path.abspath(a) for a in sys.argv[1:5])
    # A scene of its own instead of the default walk: "membership".
    scene = sys.argv[5] if len(sys.argv) > 5 else ""
    if scene not in ("", "membership"):
        sys.exit("screens: no scene " + scene)
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    work = os.path.join(out, "run")
    world_dir = os.path.join(work, "world")
    os.makedirs(world_dir)
    world = subprocess.Popen([os.path.join(built, "bin/release/velaworld"), "--data", world_dir, "--auth-port", "0",
                              "--channel-port", "0", "--web-port", "0"],
                             stdout=open(os.path.join(work, "world-stderr.txt"), "wb"), stderr=subprocess.STDOUT)
    world_log = os.path.join(world_dir, "world.log")
    ports = {}
    for _ in range(400):
        if os.path.exists(world_log):
            text = open(world_log, encoding="utf-8", errors="replace").read()
            ports = {m.group(1): int(m.group(2))
                     for m in re.finditer(r"([a-z][a-z ]*) server on 127\.0\.0\.1:([0-9]+)", text)}
            if all(k in ports for k in ("auth", "channel list", "web", "room")):
                break
        time.sleep(0.05)
    else:
        sys.exit("screens: the world did not start")
    stage = os.path.join(work, "stage")
    make_stage(built, stage, ports)
    words = open(os.path.join(world_dir, "seeded-accounts.txt")).read().split()
    passwords = dict(zip(words[0::2], words[1::2]))
    lay = Layouts(layouts_dir)
    shots = []  # (file, client, what it shows)

    def world_says(text, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if text in open(world_log, encoding="utf-8", errors="replace").read():
                return True
            time.sleep(0.3)
        return False

    clients = []
    try:
        # SCREENS_DISPLAYS=":16 :26" names the two displays; by default free ones are taken.
        displays = os.environ.get("SCREENS_DISPLAYS", "").split() or [None, None]
        for name, display in zip(("one", "two"), displays):
            folder = os.path.join(work, name)
            user_copy(stage, folder)
            clients.append(Client(name, stage, folder, out, xvfb, display))
        one, two = clients

        def shot(client, file, what):
            shots.append((file, client.name, what, client.shot(file)))

        if scene == "membership":
            # The second client is a new account, registered on the world's web page.
            register(ports["web"], "singer4", "fan4", "secret44")
            passwords["singer4"] = "secret44"
            # Its number follows the seeded accounts', as the world's log says.
            said = re.search(r"registered singer4 \((\d+)\)", open(world_log, encoding="utf-8", errors="replace").read())
            if not said:
                sys.exit("screens: the world's log names no number for singer4")
            applicant = said.group(1)
        for c, account in zip((one, two), ("singer1", "singer4" if scene == "membership" else "singer2")):
            if not c.wait_for("CStateLogin - entry()", 240):
                sys.exit("screens: %s never reached the login" % c.name)
            time.sleep(4)
            c.click((100, 700))
            time.sleep(1)
            shot(c, c.name + "-01-login.png", "the login screen")
            c.click(lay.centre("FormLoginPanel", "FormLoginPanel/Edit1"))
            c.type(account)
            c.click(lay.centre("FormLoginPanel", "FormLoginPanel/Edit2"))
            c.type(passwords[account])
            c.click(lay.centre("FormLoginPanel", "FormLoginPanel/ButtonOK"))
            if not c.wait_for("CStateLobbyList - entry()", 60):
                sys.exit("screens: %s never reached the lobby list" % c.name)
            time.sleep(3)
            shot(c, c.name + "-02-lobbylist.png", "the lobby list after the login")
            c.click(lay.centre("FormLobbylistPanel", "FormLobbylistPanel/ListCtrl/Item1"))
            c.click(lay.centre("FormLobbylistPanel", "FormLobbylistPanel/ButtonOK"))
            if not c.wait_for("CStateLobby - entry()", 60) or not c.wait_shown("FormLobbyControlPanel", 60):
                sys.exit("screens: %s never reached the lobby" % c.name)
            time.sleep(2)
            shot(c, c.name + "-03-lobby.png", "the lobby with its room list")
        if scene == "membership":
            membership(one, two, lay, shot, world_says, applicant)
        else:
            for n, what in ((2, "the lobby's practice rooms"), (3, "the lobby's ranking")):
                one.click(lay.centre("FormLobbyControlPanel", "FormLobbyControlPanel/Button%d" % n))
                time.sleep(2)
                shot(one, "one-04-lobby-tab%d.png" % n, what)
            # The system menu's shop and bag, each over the lobby, then closed.
            for button, panel, file, what in ((1, "FormShopPanel", "one-04-shop.png", "the shop over the lobby"),
                                              (2, "FormPackPanel", "one-04-bag.png", "the bag over the lobby")):
                one.click(lay.centre("FormSystemMenuPanel", "FormSystemMenuPanel/Button%d" % button))
                if one.wait_shown(panel, 30):
                    time.sleep(3)
                    shot(one, file, what)
                    one.click(one.at(lay, panel, panel + "/ButtonClose"))
                    time.sleep(1)
            one.click(lay.centre("FormLobbyControlPanel", "FormLobbyControlPanel/Button2"))
            time.sleep(2)
            one.click(lay.centre("FormGreenRoomlistPanel", "FormGreenRoomlistPanel/GreenRoomlistCtrl/Button5"))
            time.sleep(2)
            # The room is named with window markup, which every list shows as text.
            one.click(lay.centre("FormCreateGreenRoomPanel", "FormCreateGreenRoomPanel/Edit2"))
            one.key("End")
            for _ in range(24):
                one.key("BackSpace")
            one.type("[font='NoSuch']A")
            shot(one, "one-05-create-room.png", "creating a practice room named [font='NoSuch']A")
            one.click(lay.centre("FormCreateGreenRoomPanel", "FormCreateGreenRoomPanel/ButtonOK"))
            one.wait_for("CStateStageIdle - entry()", 60)
            time.sleep(4)
            shot(one, "one-06-room.png", "the room just entered, nobody sings")
            # Practice rooms are numbered after the world's seeded multi-user rooms.
            made = re.findall(r": (room \d+) .* created by 1001\n", open(world_log, encoding="utf-8", errors="replace").read())
            room = made[-1] if made else "room"
            for _ in range(20):
                if world_says(room + ": 1002 entered", 1):
                    break
                two.click(lay.centre("FormLobbyControlPanel", "FormLobbyControlPanel/Button2"))
                time.sleep(2)
                if _ == 0:
                    shot(two, "two-05-room-list.png", "the practice rooms listed on the second client")
                two.click(lay.centre("FormGreenRoomlistPanel", "FormGreenRoomlistPanel/GreenRoomlistCtrl/Item1/Text1"),
                          double=True)
                time.sleep(3)
            two.wait_for("CStateStageIdle - entry()", 60)
            time.sleep(4)
            shot(two, "two-06-room.png", "the second client in the room")
            for c, text in ((two, "hello from two"), (one, "and hello from one")):
                c.click(lay.centre("FormMessagePanel", "FormMessagePanel/ChatMsgEdit"))
                c.type(text)
                c.key("Return")
                time.sleep(2)
            shot(one, "one-07-chat.png", "chat lines of both in the room")
            shot(two, "two-07-chat.png", "chat lines of both in the room")
            one.click(lay.centre("FormRoomControlPanel", "FormRoomControlPanel/SheetCtrl/SheetButton1"))
            time.sleep(1)
            one.click(lay.centre("FormRoomControlPanel", "FormRoomControlPanel/SheetCtrl/Container/MicOrderListCtrl/Button1"))
            time.sleep(2)
            l, t, _, _ = lay.rect("FormSongSelectPanel", "FormSongSelectPanel/SongSelectStandardCtrl/Listbox1")
            one.click((int(l) + 40, int(t) + 12))
            shot(one, "one-08-select.png", "choosing the stage for a song")
            one.click(lay.centre("FormSongSelectPanel", "FormSongSelectPanel/ButtonOK"))
            time.sleep(2)
            shot(one, "one-09-songs.png", "the song library")
            one.click(lay.centre("FormSongPanel", "FormSongPanel/InternetStorageCtrl/ListCtrl/Item1/Button1"))
            if one.wait_for("CStateStageSing - entry()", 60):
                time.sleep(8)
                shot(one, "one-10-sing.png", "singing: the stage, lyrics and pitch view")
                shot(two, "two-10-sing.png", "the other member while one sings")
                two.click(lay.centre("FormRoomControlPanel", "FormRoomControlPanel/SheetCtrl/SheetButton2"))
                time.sleep(1)
                two.click(lay.centre("FormRoomControlPanel",
                                     "FormRoomControlPanel/SheetCtrl/Container/PlayerListCtrl/Edit1"))
                two.type("1001")
                time.sleep(1)
                two.click(lay.centre("FormRoomControlPanel",
                                     "FormRoomControlPanel/SheetCtrl/Container/PlayerListCtrl/Item1"))
                two.click(lay.centre("FormGiftsPanel", "FormGiftsPanel/RoomItemsCtrl/Edit2"))
                two.type("1")
                two.click(lay.centre("FormGiftsPanel", "FormGiftsPanel/RoomItemsCtrl/Item1"))
                time.sleep(3)
                shot(one, "one-11-gift.png", "a gift to the singer while singing: its effect on the stage, its lines")
                shot(two, "two-11-gift.png", "the giver's screen after the gift: the effect on the stage, the lines")
                # The result shows for four seconds from the song's end.
                if one.wait_for("CStateStageSing - exit()", 120):
                    time.sleep(0.5)
                    shot(one, "one-12-score.png", "the final score after the song")
                    shot(two, "two-12-score.png", "the final score on the other client")
            one.click(lay.centre("FormSystemMenuPanel", "FormSystemMenuPanel/Button5"))
            one.wait_shown("MsgBoxGetBack_FormMsgTipsPanel", 10)
            time.sleep(1)
            shot(one, "one-13-leave.png", "the question when leaving the room")
            # He leaves, enters the multi-user room he owns from the lobby's room list and opens
            # its manager, page by page.
            one.click(one.at(lay, "FormMsgTipsPanel", "FormMsgTipsPanel/Button2"))
            if one.wait_for("CStateLobby - entry()", 60) and one.wait_shown("FormLobbyControlPanel", 60):
                time.sleep(2)
                one.click(lay.centre("FormLobbyControlPanel", "FormLobbyControlPanel/Button1"))
                time.sleep(3)
                shot(one, "one-14-rooms.png", "the lobby's multi-user rooms")
                one.click(lay.centre("FormRoomlistPanel", "FormRoomlistPanel/HundredRoomlistCtrl/Item1"), double=True)
                if one.wait_shown("FormRoomControlPanel", 60):
                    time.sleep(4)
                    shot(one, "one-15-owned-room.png", "the multi-user room he owns")
                    one.click(lay.centre("FormRoomControlPanel", "FormRoomControlPanel/SheetCtrl/SheetButton3"))
                    time.sleep(1)
                    one.click(lay.centre("FormRoomControlPanel",
                                         "FormRoomControlPanel/SheetCtrl/Container/RoomManagerListCtrl/Button1"))
                    if one.wait_shown("FormRoomManagerPanel", 30):
                        pages = ("房间设置", "成员管理", "成员审核", "房间公告", "黑名单", "房间图标", "收益分成")
                        for n, page in enumerate(pages, 1):
                            one.click(one.at(lay, "FormRoomManagerPanel", "FormRoomManagerPanel/Radio%d" % n))
                            time.sleep(2)
                            shot(one, "one-16-manager-%d.png" % n, "the room manager's page " + page)
            world.terminate()
            world.wait(20)
            time.sleep(15)
            shot(two, "two-14-world-lost.png", "after the world was lost")
    finally:
        for c in clients:
            c.stop()
        if world.poll() is None:
            world.terminate()
    with open(os.path.join(out, "index.html"), "w", encoding="utf-8") as page:
        page.write("<!doctype html><meta charset=utf-8><title>Screens</title><h1>Screens</h1>\n")
        page.write("<style>td,th{padding:0 8px;text-align:right}td:first-child{text-align:left}</style>\n")
        for file, client, what, windows in shots:
            page.write("<h2>%s: %s</h2><img src=\"%s\" width=%d>\n" % (client, html.escape(what), file, WIDTH))
            page.write("<table><tr><th>visible top-level window</th><th>left</th><th>top</th><th>right</th>"
                       "<th>bottom</th></tr>\n")
            for name, rect in windows:
                page.write("<tr><td>%s</td>%s</tr>\n" % (html.escape(name), "".join("<td>%g</td>" % v for v in rect)))
            page.write("</table>\n")
    print("screens: %d pictures in %s" % (len(shots), out))


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    main()
