/* The demo's bunkers, run after providers/db/schema/bunkers.sql when the demo's bunker
   database is first made. A bunker the station meets that is not here is added with 0. */

INSERT INTO BUNKS (NAME, ID_STATE) VALUES ('Бункер 1', 0);
INSERT INTO BUNKS (NAME, ID_STATE) VALUES ('Бункер 2', 1);
INSERT INTO BUNKS (NAME, ID_STATE) VALUES ('Бункер 3', 2);

COMMIT;
