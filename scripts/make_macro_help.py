#!/usr/bin/env python3
"""Writes the help pages of the macro language into data/help/:

  20000 + i .html   one page per keyword, i its place in the editor's list
  makrosprache.html the language in one page, with every keyword linked

and the block of keyword links in index.html (between the markers
"<!-- makrobefehle -->" and "<!-- /makrobefehle -->").

The keyword order is read from src/macro/macro_language.cpp, so the page
numbers follow the list the editor shows. Every example is marked
<pre class="example">; the macro tests run each of them, and where a page
says what stays on the stack (<code class="stack">), they check that too.

Run from the repository root: python3 scripts/make_macro_help.py
"""

import html
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
HELP = ROOT / "data" / "help"

STYLE = ("body{font-family:sans-serif;max-width:46em;margin:2em auto;line-height:1.4}"
         "dt{font-weight:bold;margin-top:.6em}td,th{padding:.2em .8em;text-align:left;vertical-align:top}"
         "pre{background:#f4f4f4;padding:.5em .8em}code{background:#f4f4f4}")

GROUPS = {
    "ablauf": "Ablauf",
    "stack": "Stack",
    "rechnen": "Rechnen und Texte",
    "vergleich": "Vergleich und Logik",
    "zeichnen": "Zeichnen",
    "attribute": "Attribute",
    "interaktion": "Dialog mit dem Benutzer",
    "dialog": "Eigene Dialoge",
}


def E1(n):
    values = "Wert" if n == 1 else "Werte"
    return (1, f"weniger als {n} {values} auf dem Stack. Der Stack bleibt, wie er ist.")


E13_NUM = (13, "ein Wert ist keine Zahl, oder das Ergebnis ist keine endliche Zahl.")
E13_POINT = (13, "ein Wert ist keine Zahl.")
E13_INT = (13, "eine Position oder Größe ist keine ganze Zahl.")
E8 = (8, "der Befehl steht nicht zwischen BEGINDIALOG und ENDDIALOG.")

ERROR_TEXT = {
    1: "Zuwenig Parameter für {k}",
    2: "Unterprogramm \"name\" nicht gefunden",
    3: "RETURN ohne CALL",
    4: "ENDGROUP ohne GROUP",
    5: "Ungültiger Parameter bei {k}",
    6: "Fehlende Datei: Pfad",
    7: "{k} innerhalb von Dialogdefintionen nicht erlaubt",
    8: "{k} außerhalb von Dialogdefintionen nicht erlaubt",
    9: "Divison durch 0 bei {k}",
    10: "{k} nur innerhalb von Schleifen erlaubt",
    11: "Schleifende ohne Schleifenanfang",
    12: "Speichergrenze überschritten bei {k}",
    13: "Schwerer Fehler bei {k}",
}


def arith1(text, example, stack, errors=None, see=()):
    return dict(group="rechnen", takes="x", leaves="das Ergebnis", text=text, errors=errors or [E1(1), E13_NUM],
                example=example, stack=stack, see=see)


def arith2(text, example, stack, errors=None, see=()):
    return dict(group="rechnen", takes="a b", leaves="das Ergebnis", text=text, errors=errors or [E1(2), E13_NUM],
                example=example, stack=stack, see=see)


def compare(text, example, stack, numeric=True, see=()):
    return dict(group="vergleich", takes="a b", leaves="-1 (wahr) oder 0 (falsch)", text=text,
                errors=[E1(2)] + ([(13, "a oder b ist keine Zahl.")] if numeric else []),
                example=example, stack=stack, see=see)


def bitwise(text, example, stack, see=()):
    return dict(group="vergleich", takes="a b", leaves="das Ergebnis", text=text,
                errors=[E1(2), (13, "a oder b ist keine ganze Zahl.")], example=example, stack=stack, see=see)


FILL = ("Die Füllung folgt den Einstellungen des Makros: Füllstil aus SETDASH (als negative Linienart), "
        "Schraffur aus SETPATTERN, Rand aus SETBORDER und SETBORDERCOLOR.")

K = {
    # ---- Ablauf
    "%": dict(group="ablauf", takes="nichts", leaves="nichts",
              text="Das Prozentzeichen leitet einen Kommentar ein: ein Wort, das mit „%“ beginnt, und der Rest der "
                   "Zeile werden nicht übersetzt. So lassen sich Makros erklären oder Zeilen vorübergehend "
                   "abschalten. Ein „%“ mitten in einem Wort ist kein Kommentar.",
              errors=[], example="% Ein Kommentar: diese Zeile tut nichts\n0 0 MOVETO 4 0 LINETO   % eine Linie",
              stack="", see=()),
    "{": dict(group="ablauf", takes="n (Anzahl der Durchläufe)", leaves="nichts",
              text="Beginnt eine Schleife: alles bis zur passenden „}“ läuft n-mal. Der Rumpf läuft mindestens einmal, "
                   "auch bei 0 oder einer negativen Zahl. Schleifen dürfen geschachtelt werden; EXIT verlässt eine "
                   "Schleife vorzeitig.",
              errors=[E1(1), (13, "n ist keine ganze Zahl."), (12, "mehr als 1000 Schleifen sind zugleich offen.")],
              example="/i 0 DEF\n3 { /i i INC DEF } i", stack="3", see=("}", "EXIT")),
    "}": dict(group="ablauf", takes="nichts", leaves="nichts",
              text="Schließt den Rumpf einer Schleife. Ist die Anzahl der Durchläufe erreicht, geht es hinter der "
                   "„}“ weiter, sonst wieder hinter der passenden „{“.",
              errors=[(11, "keine Schleife ist offen.")],
              example="/x 1 DEF\n4 { /x x 2 MUL DEF } x", stack="16", see=("{", "EXIT")),
    "CALL": dict(group="ablauf", takes="name", leaves="nichts",
                 text="Ruft ein Unterprogramm auf. Ein Unterprogramm beginnt mit einer Marke: dem Namen mit einem "
                      "„#“ dahinter, z. B. „quadrat#“. Es endet mit RETURN, das hinter den Aufruf zurückkehrt. "
                      "Erreicht das Makro eine Marke der Reihe nach, endet es; Unterprogramme stehen deshalb hinter "
                      "dem Hauptprogramm. Groß- und Kleinschreibung der Marke zählen.",
                 errors=[E1(1), (2, "es gibt keine Marke name#."), (12, "mehr als 1000 Aufrufe sind zugleich offen.")],
                 example="(quadrat) CALL\nquadrat# 0 0 MOVETO 1 1 BOX RETURN", stack="", see=("RETURN",)),
    "RETURN": dict(group="ablauf", takes="nichts", leaves="nichts",
                   text="Beendet ein Unterprogramm: das Makro läuft hinter dem CALL weiter, das es aufgerufen hat.",
                   errors=[(3, "RETURN ohne vorheriges CALL.")],
                   example="5 (doppelt) CALL\ndoppelt# 2 MUL RETURN", stack="10", see=("CALL",)),
    "EXIT": dict(group="ablauf", takes="bedingung", leaves="nichts",
                 text="Verlässt die Schleife, in der es steht, wenn die Bedingung wahr ist (alles außer „0“). Es geht "
                      "hinter der „}“ dieser Schleife weiter. Bei „0“ geschieht nichts. Die Bedingung wird in jedem "
                      "Fall vom Stack genommen.",
                 errors=[E1(1), (10, "EXIT steht außerhalb einer Schleife.")],
                 example="/i 0 DEF\n100 { /i i INC DEF i 5 EQ EXIT } i", stack="5", see=("{", "}")),
    "IF": dict(group="ablauf", takes="bedingung", leaves="nichts",
               text="Bedingte Ausführung: bedingung IF … ELSE … ENDIF. Ist die Bedingung wahr (alles außer „0“), "
                    "läuft der Teil hinter IF, sonst der Teil hinter ELSE. ELSE darf fehlen. Bedingungen "
                    "dürfen geschachtelt werden.",
               errors=[E1(1)],
               example="/n 7 DEF\nn 5 GT IF (groß) ELSE (klein) ENDIF", stack="groß", see=("ELSE", "ENDIF")),
    "ELSE": dict(group="ablauf", takes="nichts", leaves="nichts",
                 text="Trennt bei IF den Teil für „wahr“ von dem für „falsch“. Ist der erste Teil gelaufen, springt "
                      "ELSE hinter das zugehörige ENDIF.",
                 errors=[],
                 example="/a 3 DEF\na 1 EQ IF (eins) ELSE (nicht eins) ENDIF", stack="nicht eins",
                 see=("IF", "ENDIF")),
    "ENDIF": dict(group="ablauf", takes="nichts", leaves="nichts",
                  text="Schließt eine Bedingung ab, die mit IF begann. Selbst tut es nichts.",
                  errors=[],
                  example="/n 0 DEF\nn 0 EQ IF (null) ENDIF", stack="null", see=("IF", "ELSE")),
    "DEF": dict(group="ablauf", takes="/name wert", leaves="nichts",
                text="Legt eine Variable an oder gibt ihr einen neuen Wert. Der Name wird mit einem vorangestellten "
                     "„/“ geschrieben, damit er nicht durch seinen Wert ersetzt wird. Danach steht der Name "
                     "überall für seinen Wert. Groß- und Kleinschreibung zählen bei Namen nicht. Alle Variablen "
                     "gelten im ganzen Makro.",
                errors=[E1(2), (12, "zu viele Variablen.")],
                example="/breite 4 DEF\n0 0 MOVETO breite 2 BOX", stack="", see=()),
    # ---- Stack
    "CLEAR": dict(group="stack", takes="alles", leaves="nichts", text="Leert den Stack.", errors=[],
                  example="1 2 3 CLEAR\n4", stack="4", see=("POP",)),
    "DUP": dict(group="stack", takes="x", leaves="x x", text="Legt eine Kopie des obersten Wertes auf den Stack.",
                errors=[E1(1), (12, "der Stack ist voll.")], example="5 DUP\nMUL", stack="25",
                see=("MULTIDUP", "EXCH")),
    "MULTIDUP": dict(group="stack", takes="w1 … wn n", leaves="w1 … wn w1 … wn",
                     text="Legt die obersten n Werte noch einmal in derselben Reihenfolge auf den Stack. "
                          "Ist n kleiner als 1, wird nur n entfernt.",
                     errors=[(1, "weniger als n Werte unter n."), (13, "n ist keine Zahl."),
                             (12, "der Stack ist voll.")],
                     example="(a) (b) (c)\n2 MULTIDUP", stack="a b c b c", see=("DUP",)),
    "POP": dict(group="stack", takes="x", leaves="nichts", text="Entfernt den obersten Wert.", errors=[E1(1)],
                example="1 2\nPOP", stack="1", see=("CLEAR",)),
    "EXCH": dict(group="stack", takes="a b", leaves="b a", text="Vertauscht die beiden obersten Werte.",
                 errors=[E1(2)], example="10 3 EXCH\nSUB", stack="-7", see=("DUP",)),
    # ---- Rechnen und Texte
    "!": arith1("Fakultät: 1 × 2 × … × n, wobei n der ganzzahlige Teil von x ist; 0! ist 1.", "5 !\n0 !", "120 1",
                errors=[E1(1), (5, "x ist negativ oder größer als 170. Auf dem Stack steht dann -1."),
                        (13, "x ist keine Zahl.")]),
    "ABS": arith1("Betrag: x ohne Vorzeichen.", "-4.5 ABS\n3 ABS", "4.5 3", see=("NEG",)),
    "ACOS": arith1("Arkuskosinus von x, in Grad.", "0.5 ACOS\n1 ACOS", "60 0",
                   errors=[E1(1), (13, "x ist keine Zahl oder liegt nicht zwischen -1 und 1.")], see=("COS",)),
    "ADD": arith2("Summe a + b.", "3 4 ADD\n0.5 0,25 ADD", "7 0.75", see=("SUB", "STRADD")),
    "ANGLE": dict(group="rechnen", takes="x1 y1 x2 y2", leaves="der Winkel",
                  text="Richtung der Strecke von (x1, y1) nach (x2, y2) in Grad, von 0 bis unter 360, gegen den "
                       "Uhrzeigersinn von der x-Achse aus gemessen.",
                  errors=[E1(4), E13_NUM], example="0 0 10 10 ANGLE\n0 0 0 -5 ANGLE", stack="45 270",
                  see=("DISTANCE",)),
    "ASIN": arith1("Arkussinus von x, in Grad.", "0.5 ASIN\n1 ASIN", "30 90",
                   errors=[E1(1), (13, "x ist keine Zahl oder liegt nicht zwischen -1 und 1.")], see=("SIN",)),
    "ATN": arith1("Arkustangens von x, in Grad.", "1 ATN\n0 ATN", "45 0", see=("TAN",)),
    "COS": arith1("Kosinus von x Grad.", "60 COS\n0 COS", "0.5 1", see=("SIN", "ACOS")),
    "DEC": arith1("x − 1.", "10 DEC\n0 DEC", "9 -1", see=("INC",)),
    "DISTANCE": dict(group="rechnen", takes="x1 y1 x2 y2", leaves="der Abstand",
                     text="Abstand der Punkte (x1, y1) und (x2, y2).", errors=[E1(4), E13_NUM],
                     example="0 0 3 4 DISTANCE\n1 1 1 6 DISTANCE", stack="5 5", see=("ANGLE",)),
    "DIV": arith2("Quotient a / b.", "7 2 DIV\n1 4 DIV", "3.5 0.25",
                  errors=[E1(2), (9, "b ist „0“."), (13, "a oder b ist keine Zahl, oder b ist 0 in anderer "
                                                    "Schreibweise wie 0.0.")],
                  see=("IDIV", "MOD")),
    "EVEN": arith1("-1, wenn x (gerundet) gerade ist, sonst 0.", "4 EVEN\n3 EVEN", "-1 0", see=("ODD",)),
    "IDIV": arith2("Ganzzahliger Teil von a / b (zur Null hin).", "-7 2 IDIV\n17 5 IDIV", "-3 3",
                   errors=[E1(2), (9, "b ist „0“."), (13, "a oder b ist keine Zahl.")], see=("DIV", "MOD")),
    "INC": arith1("x + 1.", "9 INC\n-1 INC", "10 0", see=("DEC",)),
    "INT": arith1("Ganzzahliger Teil von x (zur Null hin).", "-2.7 INT\n3.9 INT", "-2 3", see=("ROUND",)),
    "LOG": arith1("Natürlicher Logarithmus von x.", "e LOG\n1 LOG", "1 0",
                  errors=[E1(1), (13, "x ist keine Zahl, 0 oder negativ.")], see=("LOG10", "LOG2")),
    "LOG10": arith1("Dekadischer Logarithmus von x.", "1000 LOG10\n0.01 LOG10", "3 -2",
                    errors=[E1(1), (13, "x ist keine Zahl, 0 oder negativ.")], see=("LOG", "LOG2")),
    "LOG2": arith1("Logarithmus von x zur Basis 2.", "8 LOG2\n1024 LOG2", "3 10",
                   errors=[E1(1), (13, "x ist keine Zahl, 0 oder negativ.")], see=("LOG", "LOG10")),
    "MAX": arith2("Der größere der beiden Werte.", "2 3 MAX\n-1 -5 MAX", "3 -1", see=("MIN",)),
    "MIN": arith2("Der kleinere der beiden Werte.", "2 3 MIN\n-1 -5 MIN", "2 -5", see=("MAX",)),
    "MOD": arith2("Rest der ganzzahligen Division a / b; er hat das Vorzeichen von a.", "17 5 MOD\n-7 2 MOD",
                  "2 -1", errors=[E1(2), (9, "b ist „0“."), (13, "a oder b ist keine Zahl.")], see=("IDIV",)),
    "MUL": arith2("Produkt a × b.", "6 7 MUL\n2.5 4 MUL", "42 10", see=("DIV",)),
    "NEG": arith1("−x: kehrt das Vorzeichen um.", "4 NEG\n-2 NEG", "-4 2", see=("ABS",)),
    "ODD": arith1("-1, wenn x (gerundet) ungerade ist, sonst 0.", "3 ODD\n4 ODD", "-1 0", see=("EVEN",)),
    "RND": dict(group="rechnen", takes="n", leaves="eine Zufallszahl",
                text="Eine ganze Zufallszahl r mit 0 ≤ r < n (n wird gerundet). Bei n kleiner als 1 ist sie 0. "
                     "Jeder Lauf beginnt eine neue Zufallsfolge.",
                errors=[E1(1), (13, "n ist keine Zahl oder zu groß.")],
                example="% ein Würfelwurf: 1 bis 6\n6 RND INC", stack=None, see=()),
    "ROUND": arith2("Rundet a auf n Nachkommastellen (b = n); genau halbe Werte gehen zur geraden Nachbarzahl.",
                    "3.14159 2 ROUND\n2.5 0 ROUND", "3.14 2", see=("INT",)),
    "SIN": arith1("Sinus von x Grad.", "30 SIN\n90 SIN", "0.5 1", see=("COS", "ASIN")),
    "SQR": arith1("Quadratwurzel von x (nicht das Quadrat: dafür x DUP MUL).", "16 SQR\n2.25 SQR", "4 1.5",
                  errors=[E1(1), (13, "x ist keine Zahl oder negativ.")]),
    "STRADD": dict(group="rechnen", takes="a b", leaves="der Text ab",
                   text="Hängt den Text b an den Text a an. Zahlen werden dabei als Text genommen.",
                   errors=[E1(2), (12, "der Text würde länger als 1 MiB.")],
                   example="(Länge: ) 12 STRADD\n( mm) STRADD", stack="Länge: 12 mm", see=("SHOW",)),
    "SUB": arith2("Differenz a − b.", "10 4 SUB\n1 2.5 SUB", "6 -1.5", see=("ADD",)),
    "TAN": arith1("Tangens von x Grad.", "45 TAN\n0 TAN", "1 0", see=("ATN",)),
    # ---- Vergleich und Logik
    "EQ": compare("-1, wenn a und b als Texte gleich sind, sonst 0. Verglichen wird der Text: 1 und 1.0 sind "
                  "verschieden.", "(a) (a) EQ\n1 1.0 EQ", "-1 0", numeric=False, see=("NE", "GE")),
    "NE": compare("-1, wenn a und b als Texte verschieden sind, sonst 0.", "1 1.0 NE\n(x) (x) NE", "-1 0",
                  numeric=False, see=("EQ",)),
    "GT": compare("-1, wenn die Zahl a größer als b ist, sonst 0.", "3 2 GT\n2 2 GT", "-1 0", see=("GE", "LT")),
    "GE": compare("-1, wenn die Zahl a größer als oder gleich b ist, sonst 0.", "2 2 GE\n1 1.0 GE", "-1 -1",
                  see=("GT", "LE")),
    "LT": compare("-1, wenn die Zahl a kleiner als b ist, sonst 0.", "1 2 LT\n2 1 LT", "-1 0", see=("LE", "GT")),
    "LE": compare("-1, wenn die Zahl a kleiner als oder gleich b ist, sonst 0.", "2 2 LE\n3 2 LE", "-1 0",
                  see=("LT", "GE")),
    "AND": bitwise("Bitweises Und der ganzen Zahlen a und b. Mit Wahrheitswerten (-1, 0): wahr, wenn beide wahr "
                   "sind.", "12 10 AND\n-1 0 AND", "8 0", see=("OR", "NOT")),
    "OR": bitwise("Bitweises Oder der ganzen Zahlen a und b. Mit Wahrheitswerten: wahr, wenn einer wahr ist.",
                  "12 10 OR\n-1 0 OR", "14 -1", see=("AND", "XOR")),
    "XOR": bitwise("Bitweises exklusives Oder der ganzen Zahlen a und b. Mit Wahrheitswerten: wahr, wenn genau "
                   "einer wahr ist.", "12 10 XOR\n-1 -1 XOR", "6 0", see=("OR", "EQV")),
    "EQV": bitwise("Bitweise Äquivalenz: (nicht b) exklusiv-oder a. Mit Wahrheitswerten: wahr, wenn beide gleich "
                   "sind.", "5 5 EQV\n-1 0 EQV", "-1 0", see=("XOR",)),
    "NOT": dict(group="vergleich", takes="x", leaves="das Ergebnis",
                text="Bitweises Nicht der ganzen Zahl x: aus -1 (wahr) wird 0 (falsch) und umgekehrt.",
                errors=[E1(1), (13, "x ist keine ganze Zahl.")], example="0 NOT\n-1 NOT", stack="-1 0",
                see=("AND", "OR")),
    # ---- Zeichnen
    "MOVETO": dict(group="zeichnen", takes="x y", leaves="nichts",
                   text="Setzt den aktuellen Punkt auf (x, y), ohne zu zeichnen. Er ist auch der Anfang des Pfades, "
                        "zu dem CLOSEPATH zurückkehrt.",
                   errors=[E1(2), E13_POINT], example="1 1 MOVETO\n6 1 LINETO", stack="",
                   see=("RMOVETO", "LINETO")),
    "RMOVETO": dict(group="zeichnen", takes="dx dy", leaves="nichts",
                    text="Verschiebt den aktuellen Punkt um (dx, dy), ohne zu zeichnen; er wird auch Anfang des "
                         "Pfades.",
                    errors=[E1(2), E13_POINT], example="0 0 MOVETO 2 0 RMOVETO\n0 3 RLINETO", stack="",
                    see=("MOVETO",)),
    "LINETO": dict(group="zeichnen", takes="x y", leaves="nichts",
                   text="Zeichnet eine Linie vom aktuellen Punkt nach (x, y); (x, y) wird der aktuelle Punkt.",
                   errors=[E1(2), E13_POINT], example="0 0 MOVETO\n5 0 LINETO 5 3 LINETO", stack="",
                   see=("RLINETO", "MOVETO")),
    "RLINETO": dict(group="zeichnen", takes="dx dy", leaves="nichts",
                    text="Zeichnet eine Linie vom aktuellen Punkt um (dx, dy) weiter; ihr Ende wird der aktuelle "
                         "Punkt.",
                    errors=[E1(2), E13_POINT], example="0 0 MOVETO\n4 0 RLINETO 0 2 RLINETO", stack="",
                    see=("LINETO",)),
    "CURVETO": dict(group="zeichnen", takes="x1 y1 x2 y2", leaves="nichts",
                    text="Zeichnet einen Spline durch den aktuellen Punkt, (x1, y1) und (x2, y2); (x2, y2) wird der "
                         "aktuelle Punkt.",
                    errors=[E1(4), E13_POINT], example="0 0 MOVETO\n2 3 4 0 CURVETO", stack="",
                    see=("SPLINE",)),
    "CLOSEPATH": dict(group="zeichnen", takes="nichts", leaves="nichts",
                      text="Zeichnet eine Linie vom aktuellen Punkt zurück zum Anfang des Pfades (dem Punkt des "
                           "letzten MOVETO oder RMOVETO), der wieder aktueller Punkt wird.",
                      errors=[], example="0 0 MOVETO 4 0 LINETO\n2 3 LINETO CLOSEPATH", stack="",
                      see=("MOVETO",)),
    "ARC": dict(group="zeichnen", takes="x y r w1 w2", leaves="nichts",
                text="Zeichnet einen Kreisbogen um (x, y) mit dem Radius r von w1 bis w2 Grad, gegen den "
                     "Uhrzeigersinn. Der aktuelle Punkt bleibt.",
                errors=[E1(5), E13_POINT], example="5 5 2 0 90 ARC\n5 5 1 90 270 ARC", stack="",
                see=("ARCN", "PIE", "CIRCLE")),
    "ARCN": dict(group="zeichnen", takes="x y r w1 w2", leaves="nichts",
                 text="Wie ARC, aber der andere Teil des Kreises: der Bogen läuft von w2 bis w1 Grad gegen den "
                      "Uhrzeigersinn.",
                 errors=[E1(5), E13_POINT], example="5 5 2 0 90 ARCN\n5 5 1 0 90 ARC", stack="",
                 see=("ARC",)),
    "PIE": dict(group="zeichnen", takes="x y r w1 w2", leaves="nichts",
                text="Zeichnet einen gefüllten Kreisausschnitt um (x, y) mit dem Radius r von w1 bis w2 Grad. "
                     "Schraffur und Rand folgen SETPATTERN, SETBORDER und SETBORDERCOLOR.",
                errors=[E1(5), E13_POINT], example="5 5 2 0 90 PIE\n5 5 2 90 180 PIE", stack="",
                see=("ARC", "FCIRCLE")),
    "CIRCLE": dict(group="zeichnen", takes="r", leaves="nichts",
                   text="Zeichnet einen Kreis mit dem Radius r um den aktuellen Punkt, der bleibt.",
                   errors=[E1(1), E13_POINT], example="3 3 MOVETO\n1.5 CIRCLE", stack="",
                   see=("FCIRCLE", "ELLIPSE")),
    "FCIRCLE": dict(group="zeichnen", takes="r", leaves="nichts",
                    text="Zeichnet einen gefüllten Kreis mit dem Radius r um den aktuellen Punkt. " + FILL,
                    errors=[E1(1), E13_POINT], example="3 3 MOVETO\n1.5 FCIRCLE", stack="",
                    see=("CIRCLE", "SETBORDER")),
    "ELLIPSE": dict(group="zeichnen", takes="rx ry", leaves="nichts",
                    text="Zeichnet eine Ellipse mit den Halbachsen rx (waagrecht) und ry (senkrecht) um den "
                         "aktuellen Punkt, der bleibt.",
                    errors=[E1(2), E13_POINT], example="4 3 MOVETO\n3 1.5 ELLIPSE", stack="",
                    see=("FELLIPSE", "CIRCLE")),
    "FELLIPSE": dict(group="zeichnen", takes="rx ry", leaves="nichts",
                     text="Zeichnet eine gefüllte Ellipse mit den Halbachsen rx und ry um den aktuellen Punkt. " + FILL,
                     errors=[E1(2), E13_POINT], example="4 3 MOVETO\n3 1.5 FELLIPSE", stack="",
                     see=("ELLIPSE",)),
    "BOX": dict(group="zeichnen", takes="x y", leaves="nichts",
                text="Zeichnet ein Rechteck aus vier Linien mit den Ecken aktueller Punkt und (x, y). (x, y) ist "
                     "die gegenüberliegende Ecke, nicht Breite und Höhe; sie wird der aktuelle Punkt.",
                errors=[E1(2), E13_POINT], example="2 2 MOVETO\n6 5 BOX", stack="",
                see=("RBOX", "FBOX")),
    "RBOX": dict(group="zeichnen", takes="dx dy", leaves="nichts",
                 text="Zeichnet ein Rechteck aus vier Linien vom aktuellen Punkt aus, dx breit und dy hoch. Die "
                      "gegenüberliegende Ecke wird der aktuelle Punkt.",
                 errors=[E1(2), E13_POINT], example="1 1 MOVETO\n3 2 RBOX", stack="",
                 see=("BOX", "RFBOX")),
    "FBOX": dict(group="zeichnen", takes="x y", leaves="nichts",
                 text="Zeichnet eine gefüllte Rechteckfläche mit den Ecken aktueller Punkt und (x, y). Der aktuelle "
                      "Punkt bleibt. " + FILL,
                 errors=[E1(2), E13_POINT], example="0 0 MOVETO\n4 3 FBOX", stack="",
                 see=("BOX", "RFBOX")),
    "RFBOX": dict(group="zeichnen", takes="dx dy", leaves="nichts",
                  text="Zeichnet eine gefüllte Rechteckfläche vom aktuellen Punkt aus, dx breit und dy hoch. Der "
                       "aktuelle Punkt bleibt. " + FILL,
                  errors=[E1(2), E13_POINT], example="1 1 MOVETO\n3 2 RFBOX", stack="",
                  see=("FBOX", "RBOX")),
    "SPLINE": dict(group="zeichnen", takes="x1 y1 … xn yn n", leaves="nichts",
                   text="Zeichnet einen offenen Spline durch n Punkte (mindestens 2). Der aktuelle Punkt bleibt.",
                   errors=[(1, "weniger als n Punktpaare auf dem Stack; die schon genommenen Paare sind weg."),
                           (5, "n ist größer, als eine Kurve Punkte fassen kann."),
                           (13, "n ist keine ganze Zahl oder eine Koordinate keine Zahl.")],
                   example="0 0 2 3 4 0 6 3\n4 SPLINE", stack="", see=("FSPLINE", "CURVETO")),
    "FSPLINE": dict(group="zeichnen", takes="x1 y1 … xn yn n", leaves="nichts",
                    text="Zeichnet eine gefüllte, geschlossene Splinefläche durch n Punkte. " + FILL,
                    errors=[(1, "weniger als n Punktpaare auf dem Stack."),
                            (5, "n ist größer, als eine Kurve Punkte fassen kann."),
                            (13, "n ist keine ganze Zahl oder eine Koordinate keine Zahl.")],
                    example="0 0 4 0 4 3 0 3\n4 FSPLINE", stack="", see=("SPLINE", "AREA")),
    "AREA": dict(group="zeichnen", takes="x1 y1 … xn yn n", leaves="nichts",
                 text="Zeichnet eine gefüllte Fläche (Polygon) mit n Ecken. " + FILL,
                 errors=[(1, "weniger als n Punktpaare auf dem Stack."),
                         (5, "n ist größer, als ein Polygon Punkte fassen kann."),
                         (13, "n ist keine ganze Zahl oder eine Koordinate keine Zahl.")],
                 example="0 0 4 0 2 3\n3 AREA", stack="", see=("FBOX", "MEASURE")),
    "MEASURE": dict(group="zeichnen", takes="x1 y1 … xn yn n", leaves="der Flächeninhalt",
                    text="Berechnet den Flächeninhalt des Polygons mit n Ecken, ohne zu zeichnen: in der Einheit der Zeichnung zum Quadrat (z. B. m²), auf drei Nachkommastellen gerundet.",
                    errors=[(1, "weniger als n Punktpaare auf dem Stack."),
                            (5, "n ist größer, als ein Polygon Punkte fassen kann."),
                            (13, "n ist keine ganze Zahl oder eine Koordinate keine Zahl.")],
                    example="0 0 4 0 4 3 0 3\n4 MEASURE", stack="12", see=("AREA",)),
    "MEASURELINE": dict(group="zeichnen", takes="x1 y1 x2 y2 x3 y3", leaves="nichts",
                        text="Bemaßt die Strecke von (x1, y1) nach (x2, y2). Die Maßlinie läuft parallel zur Strecke "
                             "durch den Punkt (x3, y3).",
                        errors=[E1(6), E13_POINT], example="0 0 MOVETO 5 0 LINETO\n0 0 5 0 2.5 1 MEASURELINE",
                        stack="", see=("MEASURE",)),
    "SHOW": dict(group="zeichnen", takes="text", leaves="nichts",
                 text="Schreibt den Text am aktuellen Punkt in die Zeichnung, in Schrift, Größe, Stil und Winkel "
                      "von SETFONT, SCALEFONT, SETTEXTSTYLE und TEXTROTATE und in der aktuellen Farbe. Der aktuelle "
                      "Punkt bleibt. Eine Zeile hält höchstens 255 Zeichen, wie die Zeichnungsdatei; der Rest "
                      "entfällt.",
                 errors=[E1(1), (12, "die Texte der Objekte, die das Makro gezeichnet hat, würden mit Stack und "
                                     "Variablen mehr Speicher belegen, als ein Makro darf.")],
                 example="1 1 MOVETO\n(Hallo Welt) SHOW", stack="",
                 see=("SETFONT", "SCALEFONT", "TEXTWIDTH")),
    "BEGINGROUP": dict(group="zeichnen", takes="name", leaves="nichts",
                       text="Beginnt eine Gruppe: alles, was das Makro bis ENDGROUP zeichnet, wird eine Gruppe mit "
                            "diesem Namen (höchstens 255 Zeichen, wie die Zeichnungsdatei sie hält).",
                       errors=[E1(1)],
                       example="(Rahmen) BEGINGROUP 0 0 MOVETO 4 3 BOX\n2 1.5 MOVETO 0.5 CIRCLE ENDGROUP", stack="",
                       see=("ENDGROUP",)),
    "ENDGROUP": dict(group="zeichnen", takes="nichts", leaves="nichts",
                     text="Schließt die mit BEGINGROUP begonnene Gruppe: was das Makro seitdem gezeichnet hat, wird "
                          "gruppiert. Was der Benutzer vorher markiert hatte, gehört nicht dazu.",
                     errors=[(4, "keine Gruppe ist begonnen.")],
                     example="(Marke) BEGINGROUP 0 0 MOVETO 1 CIRCLE\n-1 0 MOVETO 1 0 LINETO ENDGROUP", stack="",
                     see=("BEGINGROUP",)),
    # ---- Attribute
    "SETPEN": dict(group="attribute", takes="n", leaves="nichts",
                   text="Wählt den Stift n (0 bis 24) für alles, was danach gezeichnet wird. Andere Zahlen ändern "
                        "nichts. Der Stift bleibt auch nach dem Makro eingestellt.",
                   errors=[E1(1), (5, "n ist keine ganze Zahl; dann gilt Stift 1.")],
                   example="3 SETPEN\n0 0 MOVETO 5 0 LINETO", stack="", see=("FINDPEN", "SETDASH")),
    "SETDASH": dict(group="attribute", takes="n", leaves="nichts",
                    text="Wählt die Linienart n (1 bis 31) für Linien und Bögen. Gefüllte Flächen nehmen −n als "
                         "Füllstil. Die Linienart bleibt nach dem Makro eingestellt.",
                    errors=[E1(1), (5, "n ist keine ganze Zahl; dann gilt 1.")],
                    example="2 SETDASH\n0 0 MOVETO 5 0 LINETO", stack="", see=("SETPEN",)),
    "SETGRAY": dict(group="attribute", takes="p", leaves="nichts",
                    text="Setzt die aktuelle Farbe auf ein Grau: p in Prozent, 0 Weiß, 100 Schwarz.",
                    errors=[E1(1), (5, "p ist keine ganze Zahl.")],
                    example="50 SETGRAY\n0 0 MOVETO 4 3 FBOX", stack="", see=("RGBCOLOR",)),
    "RGBCOLOR": dict(group="attribute", takes="r g b", leaves="nichts",
                     text="Setzt die aktuelle Farbe aus Rot, Grün und Blau (je 0 bis 255). Sie bleibt nach dem Makro "
                          "eingestellt.",
                     errors=[E1(3), (5, "ein Wert ist keine ganze Zahl.")],
                     example="255 0 0 RGBCOLOR\n0 0 MOVETO 2 CIRCLE", stack="",
                     see=("CMYCOLOR", "HLSCOLOR", "SETGRAY")),
    "CMYCOLOR": dict(group="attribute", takes="c m y", leaves="nichts",
                     text="Setzt die aktuelle Farbe aus Cyan, Magenta und Gelb (je 0 bis 255): Rot = 255 − c, "
                          "Grün = 255 − m, Blau = 255 − y.",
                     errors=[E1(3), (5, "ein Wert ist keine ganze Zahl.")],
                     example="0 255 255 CMYCOLOR\n0 0 MOVETO 2 CIRCLE", stack="", see=("RGBCOLOR",)),
    "HLSCOLOR": dict(group="attribute", takes="h l s", leaves="nichts",
                     text="Setzt die aktuelle Farbe aus Farbton h (Grad), Helligkeit l und Sättigung s (je in "
                          "Prozent).",
                     errors=[E1(3), (5, "ein Wert ist keine ganze Zahl.")],
                     example="120 50 100 HLSCOLOR\n0 0 MOVETO 2 CIRCLE", stack="", see=("RGBCOLOR",)),
    "SETBORDERCOLOR": dict(group="attribute", takes="r g b", leaves="nichts",
                           text="Setzt die Randfarbe gefüllter Flächen aus Rot, Grün und Blau (je 0 bis 255). Der "
                                "Rand erscheint, wenn SETBORDER ihn einschaltet.",
                           errors=[E1(3), (5, "ein Wert ist keine ganze Zahl.")],
                           example="0 0 255 SETBORDERCOLOR -1 SETBORDER\n0 0 MOVETO 4 3 FBOX", stack="",
                           see=("SETBORDER",)),
    "SETBORDER": dict(group="attribute", takes="schalter", leaves="nichts",
                      text="Schaltet den Rand gefüllter Flächen ein (alles außer 0) oder aus (0). Die Einstellung "
                           "bleibt bis zum nächsten SETBORDER, auch über das Makro hinaus.",
                      errors=[E1(1)], example="-1 SETBORDER\n0 0 MOVETO 1.5 FCIRCLE", stack="",
                      see=("SETBORDERCOLOR",)),
    "SETPATTERN": dict(group="attribute", takes="name", leaves="nichts",
                       text="Wählt die Schraffur mit diesem Namen (wie im Dialog „Schraffuren“) für die folgenden "
                            "gefüllten Flächen. „0“ oder ein Leerzeichen schaltet die Schraffur ab. Vom Namen gelten "
                            "höchstens 255 Zeichen, wie die Zeichnungsdatei sie hält.",
                       errors=[E1(1)], example="(Windows-Standard 1) SETPATTERN\n0 0 MOVETO 4 3 FBOX", stack="",
                       see=("FBOX", "SETBORDER")),
    "FINDPEN": dict(group="attribute", takes="breite", leaves="die Stiftnummer",
                    text="Ersetzt eine Strichbreite in mm durch die Nummer des Stiftes, dessen Breite ihr am "
                         "nächsten kommt.",
                    errors=[E1(1), (5, "die Breite ist keine Zahl; auf dem Stack steht dann 0.")],
                    example="0.5 FINDPEN SETPEN\n0 0 MOVETO 5 0 LINETO", stack="", see=("SETPEN",)),
    "SETFONT": dict(group="attribute", takes="name", leaves="nichts",
                    text="Wählt die Schriftart für SHOW und TEXTWIDTH. Zu Beginn jedes Makros ist es „Arial“. Vom "
                         "Namen gelten höchstens 255 Zeichen, wie die Zeichnungsdatei sie hält.",
                    errors=[E1(1)], example="(Times New Roman) SETFONT\n1 1 MOVETO (Titel) SHOW", stack="",
                    see=("SCALEFONT", "SHOW")),
    "SCALEFONT": dict(group="attribute", takes="h", leaves="nichts",
                      text="Setzt die Schrifthöhe für SHOW und TEXTWIDTH in mm. Werte unter 0.01 oder über 1000 "
                           "ergeben 3.5, den Wert zu Beginn jedes Makros.",
                      errors=[E1(1), (5, "h ist keine Zahl; dann gilt 3.5.")],
                      example="7 SCALEFONT\n1 1 MOVETO (Groß) SHOW", stack="", see=("SETFONT", "SHOW")),
    "SETTEXTSTYLE": dict(group="attribute", takes="n", leaves="nichts",
                         text="Setzt den Schriftstil für SHOW und TEXTWIDTH: die Summe aus 1 fett, 2 kursiv, "
                              "4 unterstrichen (0 bis 7). Andere Werte ändern nichts.",
                         errors=[E1(1), (13, "n ist keine Zahl.")],
                         example="3 SETTEXTSTYLE\n1 1 MOVETO (fett und kursiv) SHOW", stack="",
                         see=("SETFONT", "SHOW")),
    "TEXTROTATE": dict(group="attribute", takes="w", leaves="nichts",
                       text="Setzt den Winkel, unter dem SHOW schreibt, in Grad gegen den Uhrzeigersinn. Werte "
                            "unter −360 oder über 360 ergeben 0.",
                       errors=[E1(1), (5, "w ist keine Zahl; dann gilt 0.")],
                       example="90 TEXTROTATE\n1 1 MOVETO (senkrecht) SHOW", stack="", see=("SHOW",)),
    "TEXTWIDTH": dict(group="attribute", takes="text", leaves="die Breite",
                      text="Ersetzt den Text durch seine Breite in der Zeichnung, gemessen in der Schrift von "
                           "SETFONT, SCALEFONT und SETTEXTSTYLE.",
                      errors=[E1(1)],
                      example="/w (Titel) TEXTWIDTH DEF\n0 -0.5 MOVETO w 0 RLINETO", stack="", see=("SHOW",)),
    # ---- Dialog mit dem Benutzer
    "ALERT": dict(group="interaktion", takes="text", leaves="nichts",
                  text="Zeigt den Text in einer Meldung mit „OK“ und „Abbrechen“. Das Makro wartet, bis sie "
                       "geschlossen ist, und geht nach „OK“ weiter; „Abbrechen“, Esc oder das Schließfeld beenden "
                       "das Makro. Ein langer Text wird nach 2000 Zeichen oder 40 Zeilen mit „…“ abgeschnitten.",
                  errors=[E1(1)], example="(Das Makro beginnt.) ALERT\n0 0 MOVETO 1 CIRCLE", stack="",
                  see=("INPUT", "SHOWHINT")),
    "INPUT": dict(group="interaktion", takes="frage", leaves="die Antwort",
                  text="Zeigt das Fenster „Dateneingabe“ mit der Frage und einem Eingabefeld. Die Frage wird durch "
                       "den eingegebenen Text ersetzt (leer, wenn nichts eingegeben wurde). Schließen Esc oder das "
                       "Schließfeld das Fenster statt „OK“, endet das Makro.",
                  errors=[E1(1)], example="/b (Breite?) INPUT DEF\n0 0 MOVETO b 2 BOX", stack="",
                  see=("ALERT", "BEGINDIALOG")),
    "GETCURSOR": dict(group="interaktion", takes="nichts", leaves="nichts",
                      text="Wartet auf einen Klick in die Zeichnung. Danach stehen die Koordinaten in den Variablen "
                           "cursorx und cursory, und mousebutton ist 1 für die linke Taste, 2 für die rechte Taste, "
                           "Esc oder „Abbrechen“. Der Punkt kann auch in der Koordinateneingabe getippt werden. "
                           "Was das Makro zeichnet, bleibt ein Schritt zum Rückgängigmachen.",
                      errors=[], example="(Mittelpunkt klicken) SHOWHINT GETCURSOR\n"
                                         "mousebutton 1 EQ IF cursorx cursory MOVETO 1 CIRCLE ENDIF", stack="",
                      see=("GETLINE", "SHOWHINT")),
    "GETLINE": dict(group="interaktion", takes="nichts", leaves="die Nummer der Linie",
                    text="Wartet wie GETCURSOR auf einen Klick und sucht die Linie, die am nächsten liegt. Auf den "
                         "Stack kommt ihre Objektnummer, 0 wenn keine getroffen wurde. Die Variablen linex1, liney1, "
                         "linex2, liney2 erhalten ihre Endpunkte (0 ohne Linie), linewidth die Strichbreite in mm, "
                         "linestyle die Linienart und linered, linegreen, lineblue die Farbe.",
                    errors=[], example="GETLINE 0 GT IF\nlinex1 liney1 MOVETO 0.3 CIRCLE ENDIF", stack="",
                    see=("GETCURSOR",)),
    "GETPINFO": dict(group="interaktion", takes="zeile auswahl", leaves="ein Text",
                     text="Liest aus den Zeichnungsinformationen (Menü „Datei“) eine Zeile: mit auswahl 1 ihren "
                          "Namen, mit 0 ihren Wert. Die Zeilen zählen von 0: 0 bis 8 Auftraggeber, 9 bis 18 Projekt "
                          "(9 Projektname), 19 bis 27 Zeichner, 28 Dateiname, 29 Name der Ebene, 30 Maßstab, "
                          "31 Freitext. Eine Zeile außerhalb ergibt einen leeren Text.",
                     errors=[E1(2), (5, "zeile oder auswahl ist keine ganze Zahl.")],
                     example="30 1 GETPINFO\n9 1 GETPINFO", stack="$MaszStab $ProjName", see=()),
    "SHOWHINT": dict(group="interaktion", takes="text", leaves="nichts",
                     text="Zeigt den Text als Hinweis im Hauptfenster, bis HIDEHINT oder das Ende des Makros ihn "
                          "ausblendet. Nützlich vor GETCURSOR.",
                     errors=[E1(1)], example="(Bitte warten...) SHOWHINT\n0 0 MOVETO 2 CIRCLE HIDEHINT", stack="",
                     see=("HIDEHINT", "GETCURSOR")),
    "HIDEHINT": dict(group="interaktion", takes="nichts", leaves="nichts",
                     text="Blendet den Hinweis von SHOWHINT aus.", errors=[],
                     example="(Einen Moment) SHOWHINT\nHIDEHINT", stack="", see=("SHOWHINT",)),
    "TIMER": dict(group="interaktion", takes="nichts", leaves="Millisekunden",
                  text="Legt den Stand der Systemuhr in Millisekunden auf den Stack. Die Differenz zweier Werte ist "
                       "die verstrichene Zeit.",
                  errors=[], example="TIMER 1000 { 1 POP }\nTIMER EXCH SUB", stack=None, see=("GETTIME",)),
    "GETDATE": dict(group="interaktion", takes="nichts", leaves="das Datum",
                    text="Legt das heutige Datum in der kurzen Schreibweise des Systems auf den Stack.", errors=[],
                    example="1 1 MOVETO\n(Datum: ) GETDATE STRADD SHOW", stack="", see=("GETTIME",)),
    "GETTIME": dict(group="interaktion", takes="nichts", leaves="die Uhrzeit",
                    text="Legt die Uhrzeit (Stunden, Minuten, Sekunden) auf den Stack.", errors=[],
                    example="1 1 MOVETO\n(Uhrzeit: ) GETTIME STRADD SHOW", stack="", see=("GETDATE", "TIMER")),
    # ---- Eigene Dialoge
    "BEGINDIALOG": dict(group="dialog", takes="titel breite höhe", leaves="nichts",
                        text="Beginnt einen eigenen Dialog mit diesem Titel und der Größe in Pixeln. Danach folgen "
                             "die Elemente (LABEL, BUTTON, EDIT …), ENDDIALOG zeigt ihn. Die Ergebnisse stehen "
                             "danach in Variablen: psbutton, psradiobutton, psedit1, psspinedit1, pscheck1, "
                             "pscombobox1 usw.",
                        errors=[E1(3), (7, "ein anderer Dialog ist noch nicht mit ENDDIALOG abgeschlossen."),
                                (13, "Breite oder Höhe ist keine ganze Zahl.")],
                        example="(Frage) 220 90 BEGINDIALOG (Weiter?) 10 10 LABEL\n"
                                "(Ja) 10 50 BUTTON (Nein) 110 50 BUTTON ENDDIALOG psbutton", stack="1",
                        see=("ENDDIALOG", "BUTTON", "LABEL")),
    "ENDDIALOG": dict(group="dialog", takes="nichts", leaves="nichts",
                      text="Zeigt den Dialog und wartet, bis er geschlossen ist. Ein Klick auf einen BUTTON schließt "
                           "ihn: psbutton ist dann dessen Nummer, die Felder stehen in ihren Variablen. Wird er "
                           "mit Esc oder dem Schließfeld geschlossen, ist psbutton 0, die Feldvariablen bleiben, wie "
                           "sie waren, und das Makro endet.",
                      errors=[E8],
                      example="(Hinweis) 200 80 BEGINDIALOG (Fertig) 10 10 LABEL\n(OK) 60 40 BUTTON ENDDIALOG",
                      stack="", see=("BEGINDIALOG",)),
    "LABEL": dict(group="dialog", takes="text links oben", leaves="nichts",
                  text="Setzt einen Text an die Stelle (links, oben) in Pixeln. Ein langer Text wird nach 2000 "
                       "Zeichen oder 40 Zeilen mit „…“ abgeschnitten.",
                  errors=[E1(3), E8, E13_INT,
                          (12, "der Dialog würde mit Stack und Variablen mehr Speicher belegen, als ein Makro darf.")],
                  example="(Info) 200 80 BEGINDIALOG (Zeile eins) 10 10 LABEL (Zeile zwei) 10 30 LABEL\n"
                          "(OK) 60 50 BUTTON ENDDIALOG", stack="", see=("BEGINDIALOG",)),
    "BUTTON": dict(group="dialog", takes="beschriftung links oben", leaves="nichts",
                   text="Setzt eine Schaltfläche. Ein Klick darauf schließt den Dialog; psbutton ist dann ihre "
                        "Nummer (1 für die erste BUTTON-Zeile, 2 für die zweite …).",
                   errors=[E1(3), E8, E13_INT],
                   example="(Wahl) 220 60 BEGINDIALOG (Links) 10 10 BUTTON\n(Rechts) 110 10 BUTTON ENDDIALOG psbutton",
                   stack="1", see=("BEGINDIALOG", "ENDDIALOG")),
    "HELPBUTTON": dict(group="dialog", takes="datei links oben", leaves="nichts",
                       text="Setzt die Schaltfläche „Hilfe“. Ein Klick darauf fragt, ob die Datei geöffnet werden "
                            "soll, und öffnet sie nach „Ja“ mit dem Programm, das das System dafür vorsieht; der "
                            "Dialog bleibt offen. Geöffnet werden nur Dokumente (Seiten, Texte, PDF-Dateien, Bilder), "
                            "die im Makroordner liegen (ist keiner eingestellt, im Programmordner); für jede andere "
                            "Datei erscheint stattdessen eine Meldung.",
                       errors=[E1(3), E8, E13_INT],
                       example="(Maße) 200 80 BEGINDIALOG (hilfe.html) 10 40 HELPBUTTON\n"
                               "(OK) 110 40 BUTTON ENDDIALOG", stack="", see=("BEGINDIALOG",)),
    "RADIOBUTTON": dict(group="dialog", takes="beschriftung links oben", leaves="nichts",
                        text="Setzt ein Optionsfeld. Von allen Optionsfeldern eines Dialogs ist eines gewählt, zu "
                             "Beginn das erste. psradiobutton ist danach die Nummer des gewählten.",
                        errors=[E1(3), E8, E13_INT],
                        example="(Art) 200 100 BEGINDIALOG (Kreis) 10 10 RADIOBUTTON (Quadrat) 10 30 RADIOBUTTON\n"
                                "(OK) 60 60 BUTTON ENDDIALOG psradiobutton", stack="1", see=("CHECKBOX",)),
    "CHECKBOX": dict(group="dialog", takes="beschriftung links oben", leaves="nichts",
                     text="Setzt ein Kontrollkästchen, zu Beginn nicht angekreuzt. pscheck1, pscheck2 … sind danach "
                          "-1 (angekreuzt) oder 0.",
                     errors=[E1(3), E8, E13_INT],
                     example="(Optionen) 200 80 BEGINDIALOG (Mit Rahmen) 10 10 CHECKBOX\n"
                             "(OK) 60 40 BUTTON ENDDIALOG pscheck1", stack="0", see=("RADIOBUTTON",)),
    "EDIT": dict(group="dialog", takes="breite links oben", leaves="nichts",
                 text="Setzt ein leeres Eingabefeld. Sein Text steht danach in psedit1, psedit2 … (in der "
                      "Reihenfolge der EDIT-Zeilen).",
                 errors=[E1(3), E8, E13_INT],
                 example="(Text) 220 80 BEGINDIALOG (Text:) 10 12 LABEL 120 60 10 EDIT\n"
                         "(OK) 80 45 BUTTON ENDDIALOG 1 1 MOVETO psedit1 SHOW", stack="", see=("SPINEDIT",)),
    "SPINEDIT": dict(group="dialog", takes="breite links oben wert minimum maximum", leaves="nichts",
                     text="Setzt ein Zahlenfeld mit Pfeilen, das den Wert zwischen Minimum und Maximum hält. Der Wert "
                          "steht danach in psspinedit1, psspinedit2 ….",
                     errors=[E1(6), E8, (13, "ein Wert ist keine Zahl.")],
                     example="(Anzahl) 200 80 BEGINDIALOG 60 10 10 5 1 20 SPINEDIT\n"
                             "(OK) 60 45 BUTTON ENDDIALOG psspinedit1", stack="5", see=("EDIT",)),
    "COMBOBOX": dict(group="dialog", takes="eintrag1 … eintragn breite links oben n", leaves="nichts",
                     text="Setzt eine Auswahlliste mit den n Einträgen unter der Breite; der zuletzt auf den Stack "
                          "gelegte Eintrag steht oben, und er ist zu Beginn gewählt. pscombobox1, pscombobox2 … sind "
                          "danach die Nummer des gewählten Eintrags (ab 1). Ein langer Eintrag wird nach 2000 "
                          "Zeichen oder 40 Zeilen mit „…“ abgeschnitten.",
                     errors=[(1, "weniger als n + 4 Werte auf dem Stack."), E8,
                             (5, "n ist negativ."), E13_INT,
                             (12, "der Dialog würde mit Stack und Variablen mehr Speicher belegen, als ein Makro "
                                  "darf.")],
                     example="(Farbe) 200 80 BEGINDIALOG (Blau) (Grün) (Rot) 100 10 10 3 COMBOBOX\n"
                             "(OK) 60 45 BUTTON ENDDIALOG pscombobox1", stack="1", see=("RADIOBUTTON",)),
    "IMAGE": dict(group="dialog", takes="datei links oben breite höhe strecken", leaves="nichts",
                  text="Zeigt ein Bild aus dem Makroordner im Dialog (ist keiner eingestellt, aus dem Programmordner). "
                       "Mit strecken 1 füllt es die Fläche, mit 0 bleibt es in seiner Größe.",
                  errors=[(1, "weniger als 6 Werte auf dem Stack."), E8,
                          (6, "die Datei liegt nicht im Makroordner (ist keiner eingestellt, im Programmordner)."), E13_INT],
                  example="(Bild) 220 160 BEGINDIALOG (logo.png) 10 10 200 100 1 IMAGE\n"
                          "(OK) 80 120 BUTTON ENDDIALOG", stack="", see=("BEGINDIALOG",)),
    "SETDIALOGCOLOR": dict(group="dialog", takes="r g b", leaves="nichts",
                           text="Setzt die Farbe für Dialoge, Beschriftungen, Optionsfelder und Kontrollkästchen, "
                                "die danach entstehen (Rot, Grün, Blau je 0 bis 255). Sie gilt bis zum Ende des "
                                "Makros.",
                           errors=[E1(3), (5, "ein Wert ist keine ganze Zahl.")],
                           example="255 255 200 SETDIALOGCOLOR (Gelb) 200 80 BEGINDIALOG (Hallo) 10 10 LABEL\n"
                                   "(OK) 60 40 BUTTON ENDDIALOG", stack="", see=("BEGINDIALOG",)),
}


def keyword_order():
    source = (ROOT / "src" / "macro" / "macro_language.cpp").read_text(encoding="utf-8")
    block = source[source.index("keyword_list = {"):]
    block = block[:block.index("};")]
    return re.findall(r'"([^"]*)"', block)


def esc(text):
    return html.escape(text, quote=False)


def page(title, body):
    return ("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
            f"<title>{esc(title)} – Zelkora-Hilfe</title>\n<style>{STYLE}</style>\n</head>\n<body>\n"
            f"{body}\n</body>\n</html>\n")


def link(k, index):
    return f'<a href="{20000 + index[k]}.html"><code>{esc(k)}</code></a>'


def keyword_page(k, index):
    d = K[k]
    parts = [f"<h1>{esc(k)}</h1>",
             f"<p><i>Makrobefehl · {GROUPS[d['group']]}</i></p>",
             f"<p>{esc(d['text'])}</p>",
             "<table>",
             f"<tr><th>Nimmt vom Stack</th><td><code>{esc(d['takes'])}</code></td></tr>"
             if d["takes"] not in ("nichts", "alles") else
             f"<tr><th>Nimmt vom Stack</th><td>{esc(d['takes'])}</td></tr>",
             f"<tr><th>Legt auf den Stack</th><td>{esc(d['leaves'])}</td></tr>",
             "</table>",
             "<p>Operanden von unten nach oben: der zuletzt genannte liegt oben auf dem Stack.</p>"
             if len(d["takes"].split()) > 1 and d["takes"] not in ("nichts", "alles") else ""]
    parts.append("<h2>Fehler</h2>")
    if d["errors"]:
        parts.append("<ul>")
        for code, why in d["errors"]:
            message = ERROR_TEXT[code].replace("{k}", k)
            parts.append(f"<li>Fehler {code}, „{esc(message)}“: {esc(why)}</li>")
        parts.append("</ul>")
        parts.append("<p>Ein Fehler hält das Makro an; was es bis dahin gezeichnet hat, bleibt.</p>")
    else:
        parts.append("<p>Keine.</p>")
    parts.append("<h2>Beispiel</h2>")
    parts.append(f'<pre class="example">{esc(d["example"])}</pre>')
    if d["stack"] is not None:
        if d["stack"]:
            parts.append(f'<p>Danach liegt auf dem Stack: <code class="stack">{esc(d["stack"])}</code></p>')
        else:
            parts.append('<p>Danach ist der Stack leer.<code class="stack"></code></p>')
    if d["see"]:
        parts.append("<p>Siehe auch: " + ", ".join(link(s, index) for s in d["see"]) + "</p>")
    parts.append('<p><a href="makrosprache.html">Die Makrosprache</a> · <a href="19999.html">Makroeditor</a> · '
                 '<a href="index.html">Hilfethemen</a></p>')
    return page(f"Makrobefehl {k}", "\n".join(p for p in parts if p))


def keyword_lists(order, index):
    out = []
    for g, name in GROUPS.items():
        ks = sorted((k for k in order if K[k]["group"] == g), key=lambda k: index[k])
        out.append(f"<h3>{name}</h3>\n<p>" + " ".join(link(k, index) for k in ks) + "</p>")
    return "\n".join(out)


LANGUAGE = """<h1>Die Makrosprache</h1>
<p><i>Makros schreiben</i></p>
<p>Ein Makro ist ein Text aus Wörtern, die durch Leerzeichen getrennt sind. Es wird im
<a href="19999.html">Makroeditor</a> (Menü „Makros“, „Editor...“) geschrieben und mit „Makro ausführen“ gestartet.
Zu jedem Befehl gibt es eine eigene Seite: im Editor den Befehl in der Liste „Befehle“ wählen und „Hilfe“ drücken,
oder unten auf den Befehl klicken.</p>

<h2>Erst die Werte, dann der Befehl</h2>
<p>Die Sprache arbeitet mit einem Stapel (Stack). Jedes Wort, das kein Befehl ist, wird als Wert auf den Stack
gelegt. Ein Befehl nimmt seine Werte von dort und legt ein Ergebnis zurück. Die Werte stehen also
<b>vor</b> dem Befehl, nicht dahinter:</p>
<pre>2 2 MOVETO 6 5 BOX</pre>
<p>legt 2 und 2 auf den Stack; MOVETO nimmt sie und setzt den aktuellen Punkt auf (2, 2). Dann nimmt BOX die 6 und
die 5 und zeichnet ein Rechteck von (2, 2) bis (6, 5). <code>MOVETO 2 2</code> dagegen findet bei MOVETO noch
nichts auf dem Stack und hält mit Fehler 1 an, „Zuwenig Parameter für MOVETO“. Liegen dort noch Werte eines
früheren Befehls, nimmt MOVETO eben diese: darum immer erst die Werte, dann den Befehl.</p>
<p>Gerechnet wird ebenso: <code>3 4 ADD</code> ergibt 7, <code>10 3 SUB</code> ergibt 7,
<code>2 3 ADD 4 MUL</code> ergibt 20. Auf jeder Befehlsseite steht, was der Befehl vom Stack nimmt (der zuletzt
genannte Wert liegt oben) und was er zurücklegt. Mit „Debugmodus“ zeigt der Editor den Stack nach dem Lauf.</p>

<h2>Zahlen, Texte, Wahrheitswerte</h2>
<ul>
<li>Jeder Wert ist ein Text. Zahlen werden mit Punkt oder Komma geschrieben: <code>2.5</code> oder
<code>2,5</code>.</li>
<li>Ein Text mit Leerzeichen steht in Klammern: <code>(Hallo Welt) SHOW</code>. Die Klammern gehören nicht zum
Text; innere Klammerpaare bleiben erhalten.</li>
<li>Wahr ist -1, falsch ist 0. Vergleiche wie <code>a b GT</code> liefern -1 oder 0.</li>
<li>Ein Wort, das mit „%“ beginnt, leitet einen Kommentar bis zum Zeilenende ein.</li>
<li>Befehle dürfen klein geschrieben werden: <code>box</code> ist BOX.</li>
</ul>

<h2>Einheiten und Koordinaten</h2>
<p>Koordinaten und Längen gelten in der Maßeinheit der Zeichnung in wirklicher Größe, wie die
Koordinatenanzeige sie zeigt, und werden mit dem Maßstab der aktuellen Ebene aufs Papier umgerechnet. Eine neue
Zeichnung misst in Metern im Maßstab 1:100: dort zeichnet <code>2 2 MOVETO 6 5 BOX</code> ein Rechteck von
4 m × 3 m, auf dem Papier 40 mm × 30 mm. Wer in Millimetern denkt und <code>600 500</code> schreibt, erhält 600 m.
Einheit und Maßstab stellt „Zeichnungsoptionen“ ein. Gezählt wird vom Nullpunkt aus, y nach oben. Winkel sind Grad, gegen den
Uhrzeigersinn. Die Variablen <code>maßstab</code>, <code>einheit</code> und <code>umrfaktor</code> nennen Maßstab,
Einheit und Umrechnungsfaktor, <code>workb</code> und <code>workh</code> die Blattgröße,
<code>paperleft</code>, <code>paperright</code>, <code>papertop</code>, <code>paperbottom</code> die Blattränder.</p>
<p>Der aktuelle Punkt ist der Stift: MOVETO setzt ihn, LINETO, BOX und CURVETO zeichnen von ihm aus und
versetzen ihn, CIRCLE, ELLIPSE und SHOW zeichnen um ihn bzw. an ihm. Farbe, Stift und Linienart
(RGBCOLOR, SETPEN, SETDASH) bleiben nach dem Makro eingestellt.</p>

<h2>Variablen</h2>
<pre>/breite 4 DEF
0 0 MOVETO breite 2 BOX</pre>
<p>DEF legt die Variable <code>breite</code> mit dem Wert 4 an; der Schrägstrich verhindert, dass der Name
schon durch einen Wert ersetzt wird. Danach steht <code>breite</code> überall für 4. Neu zuweisen:
<code>/breite breite 1 ADD DEF</code>. Vordefiniert sind unter anderem <code>pi</code>, <code>e</code>,
<code>cursorx</code>, <code>cursory</code> und <code>mousebutton</code>.</p>

<h2>Schleifen und Bedingungen</h2>
<pre>/x 0 DEF
5 { x 0 MOVETO 0.4 CIRCLE /x x 1 ADD DEF }</pre>
<p><code>n { … }</code> wiederholt den Rumpf n-mal (mindestens einmal). <code>bedingung EXIT</code> verlässt
die Schleife, wenn die Bedingung wahr ist.</p>
<pre>x 3 GT IF (breit) ELSE (schmal) ENDIF</pre>
<p><code>bedingung IF … ELSE … ENDIF</code> führt den ersten Teil aus, wenn die Bedingung nicht 0 ist, sonst den
zweiten. Unterprogramme stehen hinter dem Hauptprogramm, beginnen mit <code>name#</code> und enden mit RETURN;
aufgerufen werden sie mit <code>(name) CALL</code>. Erreicht das Makro eine solche Marke der Reihe nach, endet
es.</p>

<h2>Mit dem Benutzer</h2>
<p>ALERT zeigt eine Meldung, INPUT fragt nach einem Text, GETCURSOR wartet auf einen Klick in die Zeichnung
(Ergebnis in <code>cursorx</code>, <code>cursory</code>). Eigene Dialoge entstehen zwischen BEGINDIALOG und
ENDDIALOG:</p>
<pre>(Rechteck) 240 110 BEGINDIALOG
(Breite:) 10 12 LABEL 80 70 10 EDIT
(Zeichnen) 10 60 BUTTON (Abbrechen) 120 60 BUTTON
ENDDIALOG
psbutton 1 EQ IF 0 0 MOVETO psedit1 2 BOX ENDIF</pre>
<p>Nach ENDDIALOG ist <code>psbutton</code> die Nummer der gedrückten Schaltfläche und <code>psedit1</code> der
Text des ersten Eingabefeldes.</p>

<h2>Fehler und Abbrechen</h2>
<p>Ein Fehler zeigt seine Meldung, hält das Makro an, und der Editor springt in die Zeile des Fehlers. Alles, was ein
Lauf zeichnet, ist ein Schritt zum Rückgängigmachen. Esc oder „Abbrechen“ in der Leiste „Makro läuft...“
beendet ein Makro, das rechnet oder zeichnet, auch in einer endlosen Schleife. Wartet das Makro auf einen Klick in
die Zeichnung (GETCURSOR, GETLINE), beantwortet Esc die Frage wie die rechte Taste (mousebutton 2), und
„Abbrechen“ beendet das Makro. Zeigt es gerade eine Meldung (ALERT), das Fenster „Dateneingabe“ (INPUT) oder einen
eigenen Dialog, ist zuerst dieses Fenster zu beantworten: Esc, sein Schließfeld oder „Abbrechen“ in der Meldung
beenden dann das Makro ebenso, auch wenn es die Meldung in einer Schleife immer wieder zeigen würde.</p>
<p>Ein Makro darf nicht beliebig viel Speicher belegen: Stack, Variablen, die Texte, Namen und Punkte der Objekte,
die es zeichnet, und der Dialog, den es gerade beschreibt, belegen zusammen höchstens 32 MB. Darüber endet es
mit Fehler 12, „Speichergrenze überschritten bei …“ mit dem Befehl, oder „Speichergrenze überschritten beim
Ablegen eines Werts“, wenn schon ein Wert keinen Platz mehr fand. Meldungen, Fragen, Hinweise und die Texte eines
Dialogs zeigen höchstens 2000 Zeichen und 40 Zeilen; ein längerer Text endet mit „…“.</p>

<h2>Alle Befehle</h2>
"""


def language_page(order, index):
    body = LANGUAGE + keyword_lists(order, index) + \
        '\n<p><a href="19999.html">Makroeditor</a> · <a href="index.html">Hilfethemen</a></p>'
    return page("Die Makrosprache", body)


def index_block(order, index):
    lines = ["<!-- makrobefehle -->", "<h2>Makros</h2>", "<ul>",
             '<li><a href="makrosprache.html">Die Makrosprache</a></li>', "</ul>", "<p>Makrobefehle: " +
             " ".join(f'<a href="{20000 + index[k]}.html">{esc(k)}</a>' for k in order) + "</p>",
             "<!-- /makrobefehle -->"]
    return "\n".join(lines)


def main():
    order = keyword_order()
    missing = [k for k in order if k not in K]
    extra = [k for k in K if k not in order]
    if missing or extra:
        sys.exit(f"keywords without text: {missing}; texts without keyword: {extra}")
    index = {k: i for i, k in enumerate(order)}
    for k in order:
        ex = K[k]["example"]
        if ex.count("\n") != 1:
            sys.exit(f"{k}: the example has not two lines")
        (HELP / f"{20000 + index[k]}.html").write_text(keyword_page(k, index), encoding="utf-8")
    (HELP / "makrosprache.html").write_text(language_page(order, index), encoding="utf-8")
    contents = (HELP / "index.html").read_text(encoding="utf-8")
    block = index_block(order, index)
    if "<!-- makrobefehle -->" in contents:
        contents = re.sub(r"<!-- makrobefehle -->.*?<!-- /makrobefehle -->", lambda _: block, contents, flags=re.S)
    else:
        contents = contents.replace("<h2>Weitere Befehle</h2>", block + "\n<h2>Weitere Befehle</h2>", 1)
    (HELP / "index.html").write_text(contents, encoding="utf-8")
    print(f"{len(order)} keyword pages, makrosprache.html, index.html")


if __name__ == "__main__":
    main()
