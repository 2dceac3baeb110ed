#pragma once

class QAbstractItemView;
class QApplication;
class QLineEdit;
class QString;
class QRect;
class QWidget;

namespace vt::ui {

// Column widths of a grid (a table or tree view): each visible column is made
// as wide as its caption and the contents of the rows in view, never narrower
// than the width the screen gave it; the main column then takes the width the
// grid has left over. Columns a screen set to size themselves (stretch, to
// contents) and columns the user has resized are left alone; the grid's last
// column no longer stretches (the main one does). The grid is
// followed from then on: a new query, new rows, changed captions and a new
// size of the grid size its columns again.
void ajustarColumnas(QAbstractItemView* grid);
// The column that takes the spare width (the description, the name); without
// one, the column that needs the most width does.
void columnaPrincipal(QAbstractItemView* grid, int columna);

// The longest usual contents of the boxes and columns that show them: a
// 13-digit barcode, a 50-character description or name, a bank's name.
QString muestraCodigoDeBarras();
QString muestraDescripcion();
QString muestraBanco();

// A column never narrower than `muestra`, its longest usual content, needs
// (a bank's name, a part's description), also while the grid has no rows.
void anchoColumna(QAbstractItemView* grid, int columna, const QString& muestra);

// A box never narrower than `muestra`, its longest usual content, needs (a
// 13-digit barcode, a 50-character description).
void anchoCaja(QLineEdit* caja, const QString& muestra);

// Sizes a window about to open for the first time so that it shows its
// contents: the size its layout asks for and the width its grids' columns
// need, never smaller than the size the screen gave it, and at most `espacio`
// (where it must fit, in its parent's coordinates or the screen's); a minimum
// size larger than the space is lowered to it. The window is moved inside
// `espacio`. For a child window of the main window pass its frame.
void ajustarVentana(QWidget* ventana, const QRect& espacio);

// Makes a screen about to open in the main window's area scroll instead of
// squashing: what it holds moves, with its layout, into a scroll area that fills
// the screen, so the screen keeps the size its layout needs and shows scroll
// bars in a smaller window. The screen object itself, its
// children's names and its keys stay as they were. A screen without a layout,
// or already made so, is left alone. Call before the screen is first shown.
void desplazable(QWidget* pantalla);

// Applies both rules to the whole program: every grid gets its columns sized
// when first shown, every dialog and every child window is sized when it first
// opens. Call once at start-up.
void instalarTamanos(QApplication* app);

} // namespace vt::ui
