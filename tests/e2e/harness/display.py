"""The run's X display: managed windows (through the window manager), their states, screenshots."""

from __future__ import annotations

import subprocess
from dataclasses import dataclass


@dataclass
class Window:
    id: str  # "0x..." as wmctrl prints it
    pid: int
    x: int
    y: int
    width: int
    height: int
    title: str

    def states(self) -> list[str]:
        """_NET_WM_STATE atoms without their prefix, e.g. ["MAXIMIZED_VERT", "FOCUSED"]."""
        out = subprocess.run(["xprop", "-id", self.id, "_NET_WM_STATE"], capture_output=True,
                             text=True, timeout=10).stdout
        if "=" not in out:
            return []
        return [s.strip().removeprefix("_NET_WM_STATE_") for s in out.split("=", 1)[1].split(",")
                if s.strip()]

    def frame_extents(self) -> tuple[int, int, int, int]:
        """(left, right, top, bottom) of the window manager's frame; zeros for an undecorated window."""
        out = subprocess.run(["xprop", "-id", self.id, "_NET_FRAME_EXTENTS"], capture_output=True,
                             text=True, timeout=10).stdout
        if "=" not in out:
            return (0, 0, 0, 0)
        left, right, top, bottom = (int(v) for v in out.split("=", 1)[1].split(","))
        return (left, right, top, bottom)

    def close(self) -> None:
        """Asks the window to close, as the title bar's close button does."""
        subprocess.run(["wmctrl", "-i", "-c", self.id], capture_output=True, timeout=10)

    def activate(self) -> None:
        subprocess.run(["wmctrl", "-i", "-a", self.id], capture_output=True, timeout=10)


def _position(window_id: str) -> tuple[int, int] | None:
    out = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True,
                         timeout=10).stdout
    values = {}
    for line in out.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    try:
        return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
    except (KeyError, ValueError):
        return None


def windows() -> list[Window]:
    """Every managed top-level window: the position on the screen and the size of its content
    (the client area, without the window manager's frame)."""
    out = subprocess.run(["wmctrl", "-l", "-p", "-G"], capture_output=True, text=True,
                         timeout=10).stdout
    found = []
    for line in out.splitlines():
        parts = line.split(None, 8)
        if len(parts) < 8:
            continue
        position = _position(parts[0]) or (int(parts[3]), int(parts[4]))
        found.append(Window(id=parts[0], pid=int(parts[2]), x=position[0], y=position[1],
                            width=int(parts[5]), height=int(parts[6]),
                            title=parts[8] if len(parts) > 8 else ""))
    return found


def active_window_id() -> str | None:
    out = subprocess.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], capture_output=True, text=True,
                         timeout=10).stdout
    if "#" not in out:
        return None
    value = out.split("#", 1)[1].strip().split(",")[0]
    return None if int(value, 16) == 0 else f"0x{int(value, 16):08x}"


def screenshot(path: str) -> str:
    """The whole display as a PNG file."""
    subprocess.run(["import", "-window", "root", path], check=True, capture_output=True, timeout=30)
    return path
