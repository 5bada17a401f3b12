/*
 * Archive rows for the report's data set at 10.05.2024 08:00: П1 read no second sensor
 * (NULL); Б1 is a suspension of three sensors, for which the archive holds 0 in T4 to T6.
 */
INSERT INTO PDV (ID, NAME) VALUES (1, 'П1');
INSERT INTO PDV (ID, NAME) VALUES (2, 'Б1');
INSERT INTO TEMPERATURE (ID, IDPDV, DT, T1, T2, T3, T4, T5, T6)
    VALUES (1, 1, '2024-05-10 08:05:00', 11, NULL, 13, 14, 15, 16);
INSERT INTO TEMPERATURE (ID, IDPDV, DT, T1, T2, T3, T4, T5, T6)
    VALUES (2, 2, '2024-05-10 08:05:00', 21, 22, 23, 0, 0, 0);
COMMIT;
