/*
 * Keeps the pages' texts in a constant table, with the PageText value as the row and the language
 * index as the column, so a lookup needs no search. That holds only while the rows and the enum
 * run in step, which two compile-time checks enforce: one on the number of rows, one on their
 * order. A caller takes a text with get and, where it has a "%s", hands it to fill with the value.
 * A new text needs a name before COUNT and a row at the same place in the table.
 */
#include "server/pages/PageText.h"

namespace {

// English, French, German, Italian, Spanish.
constexpr PageTextRow PAGE_TEXTS[] = {
    {PageText::SERVER_NAME,
     {"Tovmira score server", "Serveur de scores de Tovmira", "Tovmira-Punkteserver", "Server dei punteggi di Tovmira",
      "Servidor de puntuaciones de Tovmira"}},
    {PageText::START_INTRO,
     {"The world-wide tables of the players of Tovmira, and the game's help.",
      "Les classements mondiaux des joueurs de Tovmira, et l'aide du jeu.",
      "Die Weltranglisten der Spieler von Tovmira und die Hilfe zum Spiel.",
      "Le classifiche mondiali dei giocatori di Tovmira e l'aiuto del gioco.",
      "Las clasificaciones mundiales de los jugadores de Tovmira y la ayuda del juego."}},
    {PageText::SERVED_VERSION,
     {"This server serves version %s of the game.", "Ce serveur sert la version %s du jeu.",
      "Dieser Server bedient die Version %s des Spiels.", "Questo server serve la versione %s del gioco.",
      "Este servidor sirve la versión %s del juego."}},
    {PageText::START_TABLES,
     {"The best game of every player: all time, this month and this week, by country and by difficulty.",
      "La meilleure partie de chaque joueur\u00a0: depuis toujours, ce mois-ci et cette semaine, par pays et par difficulté.",
      "Das beste Spiel jedes Spielers: aller Zeiten, dieses Monats und dieser Woche, nach Land und nach Schwierigkeit.",
      "La partita migliore di ogni giocatore: di sempre, di questo mese e di questa settimana, per paese e per difficoltà.",
      "La mejor partida de cada jugador: de siempre, de este mes y de esta semana, por país y por dificultad."}},
    {PageText::START_HELP,
     {"How to play, both players' keys, the options and the Hall of Fame.",
      "Comment jouer, les touches des deux joueurs, les options et le tableau d'honneur.",
      "So wird gespielt, die Tasten beider Spieler, die Optionen und die Ruhmeshalle.",
      "Come si gioca, i tasti dei due giocatori, le opzioni e l'albo d'oro.",
      "Cómo se juega, las teclas de los dos jugadores, las opciones y el salón de la fama."}},
    {PageText::SITE_NAV, {"Pages", "Pages", "Seiten", "Pagine", "Páginas"}},
    {PageText::HOME, {"Start", "Accueil", "Start", "Inizio", "Inicio"}},
    {PageText::PERIOD_LABEL, {"Period", "Période", "Zeitraum", "Periodo", "Periodo"}},
    {PageText::PERIOD_ALL, {"All time", "Depuis toujours", "Aller Zeiten", "Di sempre", "De siempre"}},
    {PageText::PERIOD_MONTH, {"This month", "Ce mois-ci", "Dieser Monat", "Questo mese", "Este mes"}},
    {PageText::PERIOD_WEEK, {"This week", "Cette semaine", "Diese Woche", "Questa settimana", "Esta semana"}},
    {PageText::COUNTRY_LABEL, {"Country", "Pays", "Land", "Paese", "País"}},
    {PageText::ALL_COUNTRIES, {"All countries", "Tous les pays", "Alle Länder", "Tutti i paesi", "Todos los países"}},
    {PageText::BOTH_DIFFICULTIES,
     {"Both difficulties", "Les deux difficultés", "Beide Schwierigkeiten", "Entrambe le difficoltà",
      "Ambas dificultades"}},
    {PageText::NAME_LABEL, {"Player name", "Nom du joueur", "Spielername", "Nome del giocatore", "Nombre del jugador"}},
    {PageText::AROUND_LABEL,
     {"Find my place", "Trouver ma place", "Meinen Platz finden", "Trova la mia posizione", "Buscar mi puesto"}},
    {PageText::SHOW, {"Show", "Afficher", "Anzeigen", "Mostra", "Mostrar"}},
    {PageText::COLUMN_RANK, {"Rank", "Rang", "Rang", "Posizione", "Puesto"}},
    {PageText::COLUMN_NAME, {"Player", "Joueur", "Spieler", "Giocatore", "Jugador"}},
    {PageText::COLUMN_SCORE, {"Score", "Score", "Punkte", "Punteggio", "Puntuación"}},
    {PageText::COLUMN_WAVE, {"Wave", "Vague", "Welle", "Ondata", "Oleada"}},
    {PageText::COLUMN_DATE, {"Date", "Date", "Datum", "Data", "Fecha"}},
    {PageText::TOTAL,
     {"Players in this table: %s", "Joueurs dans ce classement\u00a0: %s", "Spieler in dieser Liste: %s",
      "Giocatori in questa classifica: %s", "Jugadores en esta tabla: %s"}},
    {PageText::PREVIOUS_PAGE,
     {"Previous page", "Page précédente", "Vorherige Seite", "Pagina precedente", "Página anterior"}},
    {PageText::NEXT_PAGE, {"Next page", "Page suivante", "Nächste Seite", "Pagina successiva", "Página siguiente"}},
    {PageText::FIRST_PAGE, {"First page", "Première page", "Erste Seite", "Prima pagina", "Primera página"}},
    {PageText::PAGES_LABEL,
     {"Pages of the table", "Pages du classement", "Seiten der Liste", "Pagine della classifica",
      "Páginas de la tabla"}},
    {PageText::EMPTY_TABLE,
     {"No scores in this table yet.", "Aucun score dans ce classement pour l'instant.",
      "In dieser Liste stehen noch keine Punkte.", "Ancora nessun punteggio in questa classifica.",
      "Todavía no hay puntuaciones en esta tabla."}},
    {PageText::UNKNOWN_COUNTRY,
     {"The game's list has no country with the code %s.", "La liste du jeu ne connaît aucun pays de code %s.",
      "Die Liste des Spiels kennt kein Land mit dem Code %s.",
      "L'elenco del gioco non ha nessun paese con il codice %s.",
      "La lista del juego no tiene ningún país con el código %s."}},
    {PageText::NO_SUCH_NAME,
     {"No player named \u201c%s\u201d in this table.", "Aucun joueur nommé «\u00a0%s\u00a0» dans ce classement.",
      "In dieser Liste gibt es keinen Spieler namens \u201e%s\u201c.",
      "Nessun giocatore di nome «%s» in questa classifica.", "Ningún jugador llamado «%s» en esta tabla."}},
    {PageText::END_OF_TABLE,
     {"The table goes no further than this point.", "Le classement ne va pas plus loin.",
      "Die Liste geht nicht weiter als bis hier.", "La classifica non va oltre questo punto.",
      "La tabla no sigue más allá de este punto."}},
    {PageText::TIE_NOTE,
     {"Equal scores: the higher wave comes first, then the earlier game.",
      "À score égal, la vague la plus haute passe devant, puis la partie la plus ancienne.",
      "Bei gleichen Punkten steht die höhere Welle vorn, dann das frühere Spiel.",
      "A parità di punteggio viene prima l'ondata più alta, poi la partita più vecchia.",
      "A igual puntuación va primero la oleada más alta y después la partida más antigua."}},
    {PageText::OFFICIAL_NOTE,
     {"Each player appears once in a table, with their best game. Only scores the game signed are listed: games "
      "played without cheats.",
      "Chaque joueur apparaît une fois par classement, avec sa meilleure partie. Seuls les scores signés par le jeu y "
      "figurent\u00a0: des parties jouées sans codes.",
      "Jeder Spieler steht einmal in einer Liste, mit seinem besten Spiel. Es zählen nur Punkte, die das Spiel "
      "signiert hat: Spiele ohne Cheats.",
      "Ogni giocatore compare una volta per classifica, con la sua partita migliore. Vi figurano solo i punteggi "
      "firmati dal gioco: partite giocate senza trucchi.",
      "Cada jugador aparece una vez por tabla, con su mejor partida. Solo figuran las puntuaciones firmadas por el "
      "juego: partidas jugadas sin trucos."}},
    {PageText::PERIOD_NOTE,
     {"Months and weeks are counted in UTC from the time of the game; a week starts on Monday.",
      "Les mois et les semaines se comptent en UTC à partir de l'heure de la partie\u00a0; une semaine commence le lundi.",
      "Monate und Wochen zählen in UTC nach der Zeit des Spiels; eine Woche beginnt am Montag.",
      "Mesi e settimane si contano in UTC dall'ora della partita; una settimana inizia di lunedì.",
      "Los meses y las semanas se cuentan en UTC según la hora de la partida; una semana empieza el lunes."}},
    {PageText::API_NOTE,
     {"The same tables as JSON:", "Les mêmes classements en JSON\u00a0:", "Dieselben Listen als JSON:",
      "Le stesse classifiche in JSON:", "Las mismas tablas en JSON:"}},
    {PageText::BAD_REQUEST_TITLE,
     {"This address cannot be read", "Cette adresse est illisible", "Diese Adresse ist nicht lesbar",
      "Questo indirizzo non è leggibile", "Esta dirección no se puede leer"}},
    {PageText::BAD_PARAMETER,
     {"The value given for %s is not one this page knows.", "Cette page ne connaît pas la valeur donnée pour %s.",
      "Den Wert für %s kennt diese Seite nicht.", "Questa pagina non conosce il valore dato per %s.",
      "Esta página no conoce el valor dado para %s."}},
};
// A name added to PageText without a row, or a row without a name, stops the build here. COUNT
// stands last and so equals the number of names before it, 37 now; a table of 36 rows would fail.
// Only rows are counted: every row must also have all its LANGUAGE_MAX texts, because one left out
// would compile as a null pointer, from which get must not build a view.
static_assert(sizeof(PAGE_TEXTS) / sizeof(PAGE_TEXTS[0]) == static_cast<size_t>(PageText::COUNT),
              "one row per page text");

// Compares the id written in each row with the row's own index. Were SITE_NAV (5) and HOME (6)
// swapped, index 5 would hold id 6 and the result would be false, although the number of rows is
// still right. It has to stay constexpr for the static_assert below to evaluate it while
// compiling.
constexpr bool inOrder() {
    for (size_t i = 0; i < sizeof(PAGE_TEXTS) / sizeof(PAGE_TEXTS[0]); ++i)
        if (static_cast<size_t>(PAGE_TEXTS[i].id) != i)
            return false;
    // With the row count this proves that each name before COUNT has exactly one row: a repeated
    // id would stand at an index that is not its own.
    return true;
}
// get goes by the position and never looks at id, so without this check a misplaced row would put
// the wrong text on a page with no error.
static_assert(inOrder(), "the rows follow the order of PageText");

} // namespace

// id must be below COUNT and language from 0 to LANGUAGE_MAX - 1, as both serve directly as array
// indexes. The view refers to a string literal, so a caller may keep it as long as the program
// runs. Its size is in UTF-8 bytes, not letters: "País" has 5.
std::string_view PageTexts::get(PageText id, LanguageIndex language) {
    // The column is the game's language index, not the position in PAGE_LANGUAGES, where German
    // comes before French. HOME in French is row 6, second text: "Accueil".
    return PAGE_TEXTS[static_cast<size_t>(id)].texts[language];
}

// The result owns its characters, so text and value may be temporaries. Only the first "%s" is
// replaced, and value is not searched: a player's name that contains "%s" appears just so.
std::string PageTexts::fill(std::string_view text, std::string_view value) {
    // A plain byte search is enough for UTF-8, since the bytes of a multi-byte letter are never
    // ASCII and cannot look like "%s".
    const size_t at = text.find("%s");
    // A text without a place for the value comes back unchanged, and the value is dropped.
    if (at == std::string_view::npos)
        return std::string(text);
    // For "This server serves version %s of the game." at is 27: the first 27 bytes, the value,
    // then the rest from 29 on. With "%s" at the very end, at + 2 equals the size, which substr
    // accepts and answers with an empty view.
    return std::string(text.substr(0, at)) + std::string(value) + std::string(text.substr(at + 2));
}
