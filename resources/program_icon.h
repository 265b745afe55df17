// SPDX-License-Identifier: MIT
#pragma once

class QIcon;

// The program's icon, on its file and on every window: a small bar chart on a blue ground.
QIcon programIcon();
